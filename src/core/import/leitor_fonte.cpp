/*
 * Gives the three data tables their indexes after a reading and manages their frozen state around
 * it. Prepara freezes each table only on its first call, and congeladas_ records that. Encerra
 * cancels pending edits, builds the indexes, and thaws the tables through a local guard even when
 * indexing throws. Retoma acts only while the tables are frozen, so the destructor's later call
 * does nothing.
 */
#include "import/leitor_fonte.h"

#include "sistema/sistema.h"

namespace brenvo {

void IndexaTabelasImportadas(Sistema& s) {
    ModuloDados& d = *s.dados;
    d.cdsNotasFiscais.AdicionaIndice(
        DefinicaoIndice::De(QStringLiteral("indexIeDataNota"), QStringLiteral("CD_PRODUTOR_IE;DT_NF")));
    d.cdsNotasFiscais.DefineIndiceAtivo(QStringLiteral("indexIeDataNota"));
    d.cdsNotasFiscais.Primeiro();
    // A non-empty CampoIndex is used as given; an empty one falls back to producer IE plus receipt
    // date.
    const QString campos = s.leiautes.CampoIndex.isEmpty() ? QStringLiteral("CD_PRODUTOR_IE;DT_RECEBIMENTO")
                                                           : s.leiautes.CampoIndex;
    d.cdsDados.AdicionaIndice(DefinicaoIndice::De(QStringLiteral("indexChave"), campos));
    d.cdsDados.DefineIndiceAtivo(QStringLiteral("indexChave"));
    d.cdsDados.Primeiro();
    d.cdsProdutores.AdicionaIndice(
        DefinicaoIndice::De(QStringLiteral("indexIeProdutores"), QStringLiteral("CD_PRODUTOR_IE")));
    d.cdsProdutores.DefineIndiceAtivo(QStringLiteral("indexIeProdutores"));
    d.cdsProdutores.Primeiro();
}

void TabelasEmLeitura::Prepara(bool esvazia) {
    ModuloDados& d = *s_.dados;
    for (Tabela* t : {&d.cdsProdutores, &d.cdsDados, &d.cdsNotasFiscais}) {
        if (t->EmEdicao()) t->Cancela();
        if (esvazia) t->Esvazia();
        t->DefineRegistraAlteracoes(false);
        // Freezing only on the first Prepara keeps one freeze per table, matched by the single
        // thaw in Retoma.
        if (!congeladas_) t->CongelaAtualizacoes();
        t->DefineIndiceAtivo(QString());
    }
    congeladas_ = true;
}

void TabelasEmLeitura::Encerra() {
    ModuloDados& d = *s_.dados;
    for (Tabela* t : {&d.cdsProdutores, &d.cdsDados, &d.cdsNotasFiscais})
        if (t->EmEdicao()) t->Cancela();
    struct Garante {
        TabelasEmLeitura& t;
        ~Garante() { t.Retoma(); }
    } garante{*this};
    IndexaTabelasImportadas(s_);
}

void TabelasEmLeitura::Retoma() {
    if (!congeladas_) return;
    congeladas_ = false;
    ModuloDados& d = *s_.dados;
    for (Tabela* t : {&d.cdsProdutores, &d.cdsDados, &d.cdsNotasFiscais})
        t->RetomaAtualizacoes();
}

} // namespace brenvo
