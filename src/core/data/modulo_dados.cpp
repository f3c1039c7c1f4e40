/*
 * Defines the fields, labels, display formats and indexes of each working table in the data
 * module, and opens the tables in the constructor. Two local helpers add a field and set its
 * label, and they return the field so the caller can set more of its properties in the same
 * statement. Fields are added before Abre because AdicionaCampo throws on an open table. Change
 * logging is switched off for every table except cdsDeclarantes before the others get their
 * fields. cdsDados is built last from DefineCamposDadosPadrao, with its own indexes.
 */
#include "data/modulo_dados.h"

namespace brenvo {

namespace {

// Adds a text field with the given size and label. The field is returned so the caller can set
// visivel, obrigatorio or larguraExibicao in the same statement.
Campo& Texto(Tabela& t, const char* nome, int tamanho, const QString& rotulo) {
    Campo& c = t.AdicionaCampo(QString::fromLatin1(nome), TipoCampo::Texto, tamanho);
    c.rotulo = rotulo;
    return c;
}

// Adds a field of any other type. No size is passed, and the Campo constructor keeps a size only
// for text fields anyway.
Campo& Outro(Tabela& t, const char* nome, TipoCampo tipo, const QString& rotulo) {
    Campo& c = t.AdicionaCampo(QString::fromLatin1(nome), tipo);
    c.rotulo = rotulo;
    return c;
}

// The hidden ID field is filled from a running counter by the insert hook in regras_tabelas.cpp.
// The three obligatory fields make Grava throw ErroPost when any of them is null.
// DefineFiltroSemCaixa sets the flag that Abre passes to CompilaFiltro.
void CriaDeclarantes(Tabela& t) {
    Outro(t, "ID", TipoCampo::Inteiro, QString()).visivel = false;
    Campo& nome = Texto(t, "NM_DECLARANTE", 70, QStringLiteral("Nome do declarante"));
    nome.obrigatorio = true;
    nome.larguraExibicao = 50;
    Texto(t, "CD_CNPJ", 14, QStringLiteral("CNPJ")).obrigatorio = true;
    Texto(t, "CD_IE", 13, QStringLiteral("Inscrição Estadual")).obrigatorio = true;
    Texto(t, "DS_EMAIL", 50, QStringLiteral("email"));
    Texto(t, "CD_CNAE", 7, QStringLiteral("CNAE")).visivel = false;
    Texto(t, "CD_SEGMENTO", 2, QStringLiteral("Cód.Seqmento")).visivel = false;
    Texto(t, "DS_SEGMENTO", 100, QStringLiteral("Desc.Segmento")).visivel = false;
    t.DefineFiltroSemCaixa(true);
    t.AdicionaIndice(DefinicaoIndice::De(QStringLiteral("INDEX1"), QStringLiteral("ID"), true));
}

void CriaNotasFiscais(Tabela& t) {
    Texto(t, "CD_PRODUTOR_IE", 13, QStringLiteral("IE-Produtor"));
    Campo& data = Outro(t, "DT_NF", TipoCampo::Data, QStringLiteral("Data Nota"));
    // The display format and the edit mask are kept as given. AplicaFormatoExibicao shown in
    // tabela.cpp uses FormataData for date fields, not this format.
    data.formatoExibicao = QStringLiteral("dd/mm/yyyy");
    data.mascaraEdicao = QStringLiteral("!99/99/9999;1;_");
    Texto(t, "NR_NF", 9, QStringLiteral("Nr.Nota"));
    Texto(t, "CD_SERIE", 4, QStringLiteral("N.Série-NF"));
    Texto(t, "CD_CHAVE", 44, QStringLiteral("Chave-acesso"));
    Campo& frete = Texto(t, "FL_RESPONSABILIDADE", 1,
                         QStringLiteral("Frete sob responsabilidade do <P>rodutor ou <L>aticínio"));
    // TextoExibicao calls this with the stored value and the text already formatted. P and L
    // become words; any other value, empty included, keeps the formatted text.
    frete.aoObterTexto = [](const QVariant& valor, const QString& texto) {
        const QString v = valor.toString();
        if (v == QLatin1String("P")) return QStringLiteral("Produtor");
        if (v == QLatin1String("L")) return QStringLiteral("Laticínio");
        return texto;
    };
    Outro(t, "QT_LITROS", TipoCampo::Decimal, QStringLiteral("Quantidade litros"));
    Outro(t, "VR_TOTAL_NF", TipoCampo::Decimal, QStringLiteral("Vr.Total Nota"));
    Outro(t, "VR_MERCADORIA", TipoCampo::Decimal, QStringLiteral("Vr.Mercadoria"));
    Outro(t, "VR_FRETE", TipoCampo::Decimal, QStringLiteral("Vr.Frete"));
    Outro(t, "VR_BC", TipoCampo::Decimal, QStringLiteral("Vr.Base Cálculo"));
    Outro(t, "VR_INCENTIVO", TipoCampo::Decimal,
          QStringLiteral("Vr. Incentivo à produção/industrialização do leite (2,5%)"));
    Outro(t, "VR_DEDUCOES", TipoCampo::Decimal, QStringLiteral("Vr.Deduções"));
    Outro(t, "VR_ICMS", TipoCampo::Decimal, QStringLiteral("Vr.ICMS"));
    // Money reads as money in the grid; files, reports and exports keep the values' own texts.
    for (const char* v :
         {"VR_TOTAL_NF", "VR_MERCADORIA", "VR_FRETE", "VR_BC", "VR_INCENTIVO", "VR_DEDUCOES", "VR_ICMS"})
        t.EditaCampo(QString::fromLatin1(v)).formatoExibicao = QStringLiteral("#,##0.00");
    // The key lists both fields, separated by ";".
    t.AdicionaIndice(
        DefinicaoIndice::De(QStringLiteral("indexIeDataNota"), QStringLiteral("CD_PRODUTOR_IE;DT_NF")));
}

// Two plain text fields with no labels, no index and the table's default filter case.
void CriaHints(Tabela& t) {
    t.AdicionaCampo(QStringLiteral("NM_CAMPO"), TipoCampo::Texto, 30);
    t.AdicionaCampo(QStringLiteral("DS_HINT"), TipoCampo::Texto, 250);
}

// The digest column gets a single-field index and case-insensitive filters.
void CriaRepetidos(Tabela& t) {
    t.AdicionaCampo(QStringLiteral("CD_MD5"), TipoCampo::Texto, 32);
    t.AdicionaCampo(QStringLiteral("NR_OCORRENCIAS"), TipoCampo::Inteiro);
    t.DefineFiltroSemCaixa(true);
    t.AdicionaIndice(DefinicaoIndice::De(QStringLiteral("indexMd5"), QStringLiteral("CD_MD5")));
}

// Fields of the media list. FL_ANULAR, CD_CNPJ and QT_ITENS are hidden from the grid but still
// stored.
void CriaArquivosTransmissiveis(Tabela& t) {
    Texto(t, "FL_ENVIAR", 1, QStringLiteral("Enviar"));
    Texto(t, "FL_ANULAR", 1, QStringLiteral("Anular_Envio")).visivel = false;
    Campo& tamanho = Outro(t, "TM_ARQUIVO", TipoCampo::Inteiro, QStringLiteral("Tamanho-Arq.Fonte "));
    tamanho.formatoExibicao = QStringLiteral("#,##0");
    tamanho.formatoEdicao = QStringLiteral("0.00");
    Outro(t, "QT_OPERACOES", TipoCampo::Inteiro, QStringLiteral("Qtde.Registros"));
    Texto(t, "CD_CNPJ", 14, QStringLiteral("CNPJ")).visivel = false;
    Texto(t, "CD_IE", 13, QStringLiteral("Insc.Estadual"));
    Texto(t, "NM_DECLARANTE", 60, QStringLiteral("Declarante")).larguraExibicao = 30;
    Texto(t, "NM_ARQUIVO", 70, QStringLiteral("Arquivo-mídia.Zib")).larguraExibicao = 40;
    Outro(t, "DT_GERACAO_XML", TipoCampo::DataHora, QStringLiteral("Data-Geração"));
    Outro(t, "DT_ARQUIVO", TipoCampo::DataHora, QStringLiteral("Data Arquivo"));
    Texto(t, "FL_TRANSMITIDO", 15, QStringLiteral("Transmitido")).larguraExibicao = 8;
    // The protocol's date as the transmitter wrote it, also when it does not read as a date: the protocol
    // number, not the date, says a media was transmitted.
    Texto(t, "DT_PROTOCOLO", 10, QStringLiteral("Data-Transmissão"));
    Texto(t, "HR_PROTOCOLO", 10, QStringLiteral("Hora-Transmissão"));
    Texto(t, "NR_PROTOCOLO", 17, QStringLiteral("Nr.Protocolo")).larguraExibicao = 20;
    Outro(t, "QT_ITENS", TipoCampo::Inteiro, QStringLiteral("Qtde.Itens")).visivel = false;
    Texto(t, "CD_SHA1", 40, QStringLiteral("Verificador Integridade"));
    t.DefineFiltroSemCaixa(true);
    t.AdicionaIndice(DefinicaoIndice::De(QStringLiteral("cdsArquivosTransmissiveisIndex1"),
                                         QStringLiteral("DT_ARQUIVO"), true));
    // Abre looks the active index up among the defined ones and throws if it is not there, so the
    // index must be added before the table opens.
    t.DefineIndiceAtivo(QStringLiteral("cdsArquivosTransmissiveisIndex1"));
}

// The labels come from RotulaProdutores, the same call that the AposAbrir hook in
// regras_tabelas.cpp repeats on every open. indexIeProdutor is made active, so the open table is
// ordered by the producer's IE.
void CriaProdutores(Tabela& t) {
    t.AdicionaCampo(QStringLiteral("CD_PRODUTOR_IE"), TipoCampo::Texto, 13);
    t.AdicionaCampo(QStringLiteral("CD_PRODUTOR_CPF"), TipoCampo::Texto, 14);
    t.AdicionaCampo(QStringLiteral("NM_PRODUTOR"), TipoCampo::Texto, 80);
    ModuloDados::RotulaProdutores(t);
    t.DefineFiltroSemCaixa(true);
    t.LimpaIndices();
    t.AdicionaIndice(
        DefinicaoIndice::De(QStringLiteral("indexIeProdutor"), QStringLiteral("CD_PRODUTOR_IE")));
    t.AdicionaIndice(DefinicaoIndice::De(QStringLiteral("indexNmProdutor"), QStringLiteral("NM_PRODUTOR")));
    t.DefineIndiceAtivo(QStringLiteral("indexIeProdutor"));
}

} // namespace

// EditaCampo resolves each name and throws ErroTabela if the field is missing, so the table must
// already have all three fields. Each call also sends a reset notice to the observers, so open
// grids pick up the new labels.
void ModuloDados::RotulaProdutores(Tabela& t) {
    t.EditaCampo(QStringLiteral("CD_PRODUTOR_IE")).rotulo = QStringLiteral("Produtor-IE");
    t.EditaCampo(QStringLiteral("CD_PRODUTOR_CPF")).rotulo = QStringLiteral("Produtor-CPF/CNPJ");
    t.EditaCampo(QStringLiteral("NM_PRODUTOR")).rotulo = QStringLiteral("Produtor-Nome");
}

// Adds the four receipt fields with their labels. Callers must pass a closed table, because
// AdicionaCampo throws on an open one.
void ModuloDados::DefineCamposDadosPadrao(Tabela& t) {
    Texto(t, "CD_PRODUTOR_IE", 13, QStringLiteral("IE-Produtor"));
    Outro(t, "DT_RECEBIMENTO", TipoCampo::Data, QStringLiteral("Data de recebimento"));
    Outro(t, "QT_LITROS", TipoCampo::Decimal, QStringLiteral("Quantidade de litros"));
    Texto(t, "CD_PLACA", 7, QStringLiteral("Nr.Placa"));
}

// Members are built before this body runs, so every table already exists with its name; here each
// one receives its fields and is opened. The declarant table is opened before change logging is
// switched off for the others, so its own log setting is left as the table had it.
ModuloDados::ModuloDados() {
    CriaDeclarantes(cdsDeclarantes);
    cdsDeclarantes.Abre();

    // Only the declarant table keeps a change log.
    for (Tabela* t :
         {&cdsNotasFiscais, &cdsHints, &cdsRepetidos, &cdsArquivosTransmissiveis, &cdsProdutores, &cdsDados})
        t->DefineRegistraAlteracoes(false);

    CriaNotasFiscais(cdsNotasFiscais);
    cdsNotasFiscais.Abre();
    CriaHints(cdsHints);
    cdsHints.Abre();
    CriaRepetidos(cdsRepetidos);
    cdsRepetidos.Abre();
    CriaArquivosTransmissiveis(cdsArquivosTransmissiveis);
    cdsArquivosTransmissiveis.Abre();
    CriaProdutores(cdsProdutores);
    cdsProdutores.Abre();

    // cdsDados has no active index, so Abre resolves no keys for it and rows stay in insertion
    // order.
    DefineCamposDadosPadrao(cdsDados);
    cdsDados.DefineFiltroSemCaixa(true);
    cdsDados.AdicionaIndice(
        DefinicaoIndice::De(QStringLiteral("idxIeProdutor"), QStringLiteral("CD_PRODUTOR_IE")));
    cdsDados.AdicionaIndice(DefinicaoIndice::De(QStringLiteral("idxIeProdutorDtRemessa"),
                                                QStringLiteral("CD_PRODUTOR_IE;DT_RECEBIMENTO")));
    cdsDados.Abre();
}

} // namespace brenvo
