// CONFIG.ini on any bytes: every kind of read, then a write and a delete that must find their section
// in whatever the file holds.

#include "apoio_fuzz.h"

#include "base/config_ini.h"

#include <QDate>

using namespace brenvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QString caminho = fuzz::GravaEntrada(dados, tamanho, QStringLiteral("CONFIG.ini"));
    IniArquivo ini(caminho);
    for (const char* secao : {"PARAMETROS", "DESENVOLVIMENTO", "", "["}) {
        for (const char* chave : {"IndexModoOperacao", "Shoutdown", "DirDescomp", "", "="}) {
            (void)ini.ExisteChave(secao, chave);
            (void)ini.LeTexto(secao, chave, QStringLiteral("padrão"));
            (void)ini.LeInteiro(secao, chave, -1);
            (void)ini.LeBooleano(secao, chave, true);
            (void)ini.LeData(secao, chave);
        }
    }
    try {
        ini.GravaTexto(QStringLiteral("PARAMETROS"), QStringLiteral("DirDescomp"), QStringLiteral("/tmp"));
        ini.GravaData(QStringLiteral("PARAMETROS"), QStringLiteral("Shoutdown"), QDate(2024, 3, 15));
        ini.ApagaChave(QStringLiteral("PARAMETROS"), QStringLiteral("IndexModoOperacao"));
    } catch (const ErroGravacaoConfig&) {
    }
    return 0;
}
