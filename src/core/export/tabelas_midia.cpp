#include "export/tabelas_midia.h"

#include "base/compressao.h"
#include "export/exportacao.h"
#include "sistema/sistema.h"
#include "transmission/lista_midias.h"

#include <QDir>
#include <QFileInfo>

#include <pugixml.hpp>

namespace brenvo {

void CarregaTabelasDaMidia(Sistema& s, const QString& zib, EstadoVisualizador& v) {
    const QString arquivo = LocalizaMidia(s, zib);
    if (arquivo.isEmpty())
        throw ErroMidiaExportacao(
            QStringLiteral("Arquivo não localizado: %1").arg(QDir::toNativeSeparators(zib)));
    DocumentoMidia midia;
    try {
        midia = LeDocumentoMidia(arquivo);
    } catch (const ErroCompressao& e) {
        throw ErroMidiaExportacao(e.motivo());
    }
    if (!midia.erro.isEmpty())
        throw ErroMidiaExportacao(QStringLiteral("A mídia não é um XML válido: %1").arg(midia.erro));
    if (!midia.documento->child("arquivo").child("dados").child("mapaRecebimentos"))
        throw ErroMidiaExportacao(
            QStringLiteral("O arquivo não contém as tags <mapaRecebimentos> de uma mídia"));
    CarregaVisualizador(s, v, *midia.documento);
}

bool ExportaMidia(Sistema& s, Tabela& produtores, Tabela& recebimentos, Tabela& notas,
                  FormatoExportacaoMidia formato, const QString& destino, const QString& nomeMidia) {
    if (formato == FormatoExportacaoMidia::Xlsx)
        return ExportaParaExcelFormatadoMultiDataSet(s, destino, {&produtores, &recebimentos, &notas});
    const QString base = QDir(destino).filePath(QFileInfo(nomeMidia).completeBaseName());
    const std::pair<Tabela*, const char*> arquivos[] = {{&produtores, "_Produtores.csv"},
                                                        {&recebimentos, "_Recebimentos.csv"},
                                                        {&notas, "_NotasFiscais.csv"}};
    for (const auto& [tabela, sufixo] : arquivos)
        if (!ExpCSV(s, *tabela, base + QLatin1String(sufixo), true)) return false;
    return true;
}

} // namespace brenvo
