/*
 * Fills the hook slots of the declarant, receipt, producer, invoice and media tables, so that
 * inserts, posts, cancels and deletes run the rules of their table. A hook refuses an operation by
 * throwing Abort. On the receipt table it throws ErroPost instead, and AoErroGravar turns that
 * into a message and Abort. The hooks that keep state are function objects holding a Sistema
 * reference and CampoLembrado caches, so a field is looked up by name once per table layout rather
 * than once per imported row. Every hook captures s by reference, so the Sistema must outlive the
 * tables it owns through dados.
 */
#include "app/regras_tabelas.h"

#include "validation/valida_campo.h"

#include "declarants/declarantes.h"
#include "declarants/registro_declarantes.h"
#include "sistema/sistema.h"
#include "validation/validadores.h"

namespace brenvo {

namespace {

// Rule line between the heading and the body of the receipt and invoice validation messages.
const QString kTracos = QString(50, QLatin1Char('-'));

// IE of the producer table's current row, named in the heading of those messages.
QString IeProdutorAtual(Sistema& s) {
    return s.dados->cdsProdutores.Texto("CD_PRODUTOR_IE");
}

// A field's number in a table, remembered between calls: some rules run once per imported row.
class CampoLembrado {
public:
    // Only a view of nome is kept, so the text must outlive the object; the u"" literals used
    // below are static.
    explicit CampoLembrado(const char16_t* nome) : nome_(nome) {}
    // -1 when the table has no such field.
    int Em(const Tabela& t) {
        // A hit needs the same table object and the same field version, so a table whose fields
        // were redefined is searched again instead of reusing an index from the old layout.
        if (tabela_ == &t && versao_ == t.VersaoCampos()) [[likely]]
            return indice_;
        return Procura(t);
    }
    // As Em, but a missing field throws as a lookup by name does.
    int Exige(const Tabela& t) {
        const int i = Em(t);
        // The name lookup is repeated only on a miss, and only for its error.
        return i >= 0 ? i : t.IndiceCampo(nome_);
    }

private:
    // Kept out of line so the cached path of Em stays small. It records the table and version even
    // when the field is missing, so later calls on the same layout return -1 without searching.
    [[gnu::noinline]] int Procura(const Tabela& t) {
        tabela_ = &t;
        versao_ = t.VersaoCampos();
        indice_ = t.ProcuraCampo(nome_);
        return indice_;
    }

    QStringView nome_;
    const Tabela* tabela_ = nullptr;
    std::uint32_t versao_ = 0;
    int indice_ = -1;
};

// The receipt or invoice row takes the producer of the producer table's current row.
struct CopiaIeProdutor {
    Sistema& s;
    CampoLembrado ie{u"CD_PRODUTOR_IE"};
    // Two caches for one name, one for the row's table and one for the producer table. A single
    // CampoLembrado would switch between them on every call and search each time.
    CampoLembrado ieProdutor{u"CD_PRODUTOR_IE"};

    void operator()(Tabela& t) {
        // A table without the field gets nothing copied.
        const int campo = ie.Em(t);
        if (campo < 0) return;
        const Tabela& produtores = s.dados->cdsProdutores;
        // The producer table must have the field; a missing one throws.
        const int origem = ieProdutor.Exige(produtores);
        // An import fills the receipts before the producers: the common case is no producer at all,
        // and then no text needs making.
        if (produtores.Nulo(origem))
            t.DefineNulo(campo);
        else
            CopiaTexto(t, campo, produtores, origem);
    }
    // Apart, so that the common case above makes no text and keeps no frame for one.
    [[gnu::noinline]] static void CopiaTexto(Tabela& t, int campo, const Tabela& produtores, int origem) {
        t.DefineTexto(campo, produtores.Texto(origem));
    }
};

// Validation with an empty third argument; callers take an empty result as no problem.
QString ValidaCampos(Sistema& s, Tabela& t) {
    return RetornaValidaCampo(s, t, QString());
}

// ---- declarants ----

void AntesGravarDeclarante(Sistema& s, Tabela& t) {
    // Outside the dairy procedure a declarant posts with no checks at all, not even the separator
    // check.
    if (!s.ConsiderarProcedimentoLaticinios) return;
    const QString ie = t.Texto("CD_IE");
    const QString cnpj = t.Texto("CD_CNPJ");
    const bool inserindo = t.Estado() == EstadoTabela::Insercao;
    // The form checks apply only while the user edits on the registration tab of the declarant
    // page; other posts skip them.
    const bool formulario = s.ConsiderarProcedimentoDados && s.tela.pagina == PaginaPrincipal::Declarantes &&
                            s.tela.abaDeclarantes == AbaDeclarantes::Cadastro;
    QString msg;
    if (formulario) {
        if (t.Texto("CD_CNAE").isEmpty()) t.DefineTexto("CD_CNAE", QStringLiteral("0000000"));
        // Only a new row is checked against the IEs already registered, so editing an existing
        // declarant does not collide with itself.
        if (inserindo && s.slEmpresasJaCadastradas.contains(ie))
            msg = QStringLiteral("Combinação CNPJ(") + cnpj + QStringLiteral(") IE(") + ie +
                  QStringLiteral(" já cadastrados!") + QLatin1Char('\n');
        // Field validation runs only when the duplicate check passed, so a duplicate shows just
        // that one line.
        if (msg.isEmpty()) msg = ValidaDadosDeclarante(s);
    }
    // Whoever posts, a "|" would shift every later value of the register file.
    msg += ProblemasSeparadorDeclarante(t);
    // Any problem deselects the declarant, shows every line in one message, brings the user back
    // to the registration tab and refuses the post.
    if (!msg.isEmpty()) {
        s.Declarante.Selecionado = false;
        s.ui.Mensagem(QStringLiteral("Favor informar ou corrigir os valores abaixo: \n\n") + msg);
        s.tela.abaDeclarantes = AbaDeclarantes::Cadastro;
        throw Abort();
    }
    // IE and CNPJ are remembered only after the post is accepted, so a refused insert leaves the
    // list unchanged.
    if (formulario && inserindo) s.slEmpresasJaCadastradas << ie << cnpj;
}

void InstalaDeclarantes(Sistema& s, Tabela& t) {
    GanchosTabela& g = t.ganchos;
    // An insert started during an edit discards that edit first.
    g.AntesInserir = [](Tabela& t) {
        if (t.EmEdicao()) t.Cancela();
    };
    g.AposInserir = [&s](Tabela& t) {
        // The new ID is one above the previous MaiorIdDeclarantes, which is raised first, so two
        // inserts never get the same number.
        ++s.MaiorIdDeclarantes;
        t.DefineInteiro("ID", s.MaiorIdDeclarantes);
        DefineCaptionDeclaranteSelecionado(s, false);
        t.IncrementaContadorAlteracoes();
    };
    g.AntesEditar = [&s](Tabela&) { s.tela.painelPerfil.clear(); };
    g.AntesGravar = [&s](Tabela& t) { AntesGravarDeclarante(s, t); };
    g.AposGravar = [&s](Tabela& t) {
        // Every post is a change to save (the register's load sets the counter back to 0 after it).
        t.IncrementaContadorAlteracoes();
        // The status hint and the count are updated only for interactive posts.
        if (!s.ConsiderarProcedimentoDados) return;
        s.ui.Status(QStringLiteral("Para selecionar um declarante retorne à aba <Declarante>/<Lista de "
                                   "declarantes> e dê um duplo clique sobre a linha desejada"));
        s.Declarante.Quantidade = t.QuantidadeRegistros();
    };
    g.AposCancelar = [&s](Tabela&) { DefineCaptionDeclaranteSelecionado(s, true); };
    // Declining the question throws Abort, and the row stays.
    g.AntesExcluir = [&s](Tabela&) {
        if (!s.ui.Pergunta(QStringLiteral("Exclusão"),
                           QStringLiteral("Confirma exclusão do registro deste declarante?")))
            throw Abort();
    };
    g.AposExcluir = [&s](Tabela& t) {
        // The current position is marked before the register file is rewritten, so the table can
        // be put back on it afterwards. A save failure is shown but does not stop the rest of the
        // hook.
        const Marcador atual = t.MarcaLinhaAtual();
        try {
            GravaArquivoDeclarantes(s);
        } catch (const std::exception& e) {
            s.ui.Mensagem(QString::fromUtf8(e.what()));
        }
        if (!atual.Vazio()) t.VaiParaMarcador(atual);
        s.ui.Mensagem(s.tela.captionDeclaranteSelecionado + QStringLiteral(" excluído com sucesso!") +
                      QStringLiteral("\n\n") +
                      QStringLiteral("Clique OK e retorne à aba <Lista de declarantes>"));
        s.tela.pagina = PaginaPrincipal::Declarantes;
        MostraAbaListaDeclarantes(s);
        // Clearing this flag means later receipt inserts and posts are no longer treated as
        // interactive.
        s.ConsiderarProcedimentoDados = false;
    };
}

// ---- receipts ----

void InstalaDados(Sistema& s, Tabela& t) {
    GanchosTabela& g = t.ganchos;
    g.AntesInserir = [&s](Tabela&) {
        // Rows cannot be inserted while the user edits receipts interactively; imports run with
        // the flag off and insert freely.
        if (s.ConsiderarProcedimentoDados) throw Abort();
    };
    g.AposInserir = CopiaIeProdutor{s};
    g.AntesGravar = [&s](Tabela& t) {
        // Imports post receipts unchecked.
        if (!s.ConsiderarProcedimentoDados) return;
        QString erro = ValidaCampos(s, t);
        if (erro.isEmpty())
            erro =
                QStringLiteral("Inscrição do produtor neste registro deve ser igual à inscrição do produtor "
                               "selecionado!");
        // This ErroPost reaches AoErroGravar below, which shows its text and turns it into Abort.
        throw ErroPost(QStringLiteral("Validação para IE: ") + IeProdutorAtual(s) + QLatin1Char('\n') +
                       kTracos + QLatin1Char('\n') + erro.trimmed());
    };
    g.AoErroGravar = [&s](Tabela&, const ErroPost& e) {
        s.ui.Mensagem(e.Mensagem());
        throw Abort();
    };
}

// ---- producers ----

// Checks a producer row before it is posted; the line numbers and labels of the messages are made
// only when there is a problem, since an import posts every producer through here.
struct AntesGravarProdutor {
    Sistema& s;
    CampoLembrado campoNome{u"NM_PRODUTOR"};
    CampoLembrado campoIe{u"CD_PRODUTOR_IE"};
    CampoLembrado campoCpf{u"CD_PRODUTOR_CPF"};

    void operator()(Tabela& t);
};

void AntesGravarProdutor::operator()(Tabela& t) {
    // Interactive editing gathers the problems into one message and refuses the post. An import
    // lists each problem in slErros and lets the row post.
    const bool interativo = s.ConsiderarProcedimentoProdutores;
    const int iNome = campoNome.Exige(t);
    const int iIe = campoIe.Exige(t);
    const int iCpf = campoCpf.Exige(t);
    // The message parts are lambdas, so their text is built only when a problem is found.
    const auto linha = [&] {
        return QStringLiteral("Linha ") + QString::number(s.PosLinhaLida).rightJustified(8, QLatin1Char(' '));
    };
    const auto inicioTela = [&] { return linha() + QStringLiteral(" - Campo <"); };
    const auto inicioLista = [&] { return linha() + QStringLiteral(" Tipo produtor: Campo <"); };
    const auto rotulo = [&](int campo) { return t.CampoDef(campo).RotuloExibicao(); };
    QString msg;
    // A problem: shown interactively, listed in import mode.
    const auto aponta = [&](int campo, const QString& tela, const QString& lista) {
        if (interativo)
            msg += inicioTela() + rotulo(campo) + tela;
        else
            s.slErros.append(inicioLista() + rotulo(campo) + lista);
    };

    // The name is stored upper-cased unless it is null, so a null field stays null instead of
    // becoming empty text.
    const QString nome = Maiusculas8Bits(t.Texto(iNome));
    if (!t.Nulo(iNome)) t.DefineTexto(iNome, nome);
    const qsizetype tamanhoNome = nome.trimmed().size();
    if (tamanhoNome == 0)
        aponta(iNome, QStringLiteral("> não informado!\n"), QStringLiteral("> não informado!"));
    // Names of one to three characters after trimming are too short; zero is reported above.
    // Example: " AB " trims to 2 and is reported with its untrimmed upper-cased value in
    // parentheses.
    if (tamanhoNome >= 1 && tamanhoNome <= 3) {
        // A list line ends where the report's line ends: no line break of its own.
        const QString resto = QStringLiteral("> (") + nome + QStringLiteral(") tamanho inválido!");
        if (interativo) msg += inicioTela() + rotulo(iNome) + resto + QLatin1Char('\n');
        // Unlike the other checks, this one goes into slErros in both modes.
        s.slErros.append(inicioLista() + rotulo(iNome) + resto);
    }

    const QString ie = t.Texto(iIe);
    if (ie.trimmed().isEmpty())
        aponta(iIe, QStringLiteral("> (") + ie + QStringLiteral(") não informado!\n"),
               QStringLiteral("> (") + ie + QStringLiteral(") não informado!"));
    else if (!ChecaInscZQ(ie))
        aponta(iIe, QStringLiteral("> (") + ie + QStringLiteral(") inválido!\n"),
               QStringLiteral("> (") + ie + QStringLiteral(") inválido!"));

    const QString cpf = t.Texto(iCpf).trimmed();
    const auto valorCpf = [&] { return QStringLiteral("> (") + cpf; };
    // Length is taken after trimming. Eleven characters are checked as a CPF and fourteen as a
    // CNPJ; any other length is reported by its length alone.
    if (cpf.size() != 11 && cpf.size() != 14)
        aponta(iCpf, valorCpf() + QStringLiteral(") deve conter 11 ou 14 caracteres (CPF/CNPJ)!\n"),
               valorCpf() + QStringLiteral(") deve conter 11 ou 14 caracteres (CPF/CNPJ)!"));
    else if (cpf.size() == 11 && !TestaCPF(cpf))
        aponta(iCpf, valorCpf() + QStringLiteral(") CPF inválido!\n"),
               valorCpf() + QStringLiteral(") CPF inválido!"));
    else if (cpf.size() == 14 && !TestaCgc(cpf))
        aponta(iCpf, valorCpf() + QStringLiteral(") CPF/CNPJ inválido!\n"),
               valorCpf() + QStringLiteral(") CNPJ inválido!"));

    // In import mode msg stays empty, so this hook never refuses an imported row.
    if (interativo && !msg.isEmpty()) {
        s.ui.Mensagem(msg);
        throw Abort();
    }
}

void InstalaProdutores(Sistema& s, Tabela& t) {
    GanchosTabela& g = t.ganchos;
    // Display labels are set by ModuloDados after each open of the table.
    g.AposAbrir = [](Tabela& t) { ModuloDados::RotulaProdutores(t); };
    g.AntesInserir = [&s](Tabela&) {
        if (s.ConsiderarProcedimentoProdutores) throw Abort();
    };
    // A function object, so its field caches persist between the posts of an import.
    g.AntesGravar = AntesGravarProdutor{s};
}

// ---- invoices ----

void InstalaNotasFiscais(Sistema& s, Tabela& t) {
    GanchosTabela& g = t.ganchos;
    // The same insert rule as for receipts, under the invoice flag.
    g.AntesInserir = [&s](Tabela&) {
        if (s.ConsiderarProcedimentoNotas) throw Abort();
    };
    g.AposInserir = CopiaIeProdutor{s};
    g.AntesGravar = [&s](Tabela& t) {
        if (!s.ConsiderarProcedimentoNotas) return;
        QString problemas;
        // A validation that throws is shown and refuses the post, just as a problem it finds does.
        try {
            problemas = ValidaCampos(s, t);
        } catch (const std::exception& e) {
            s.ui.Mensagem(QString::fromUtf8(e.what()));
            throw Abort();
        }
        if (problemas.isEmpty()) return;
        s.ui.Mensagem(QStringLiteral("Validação para IE ") + IeProdutorAtual(s) + QLatin1Char('\n') +
                      kTracos + QLatin1Char('\n') + problemas);
        throw Abort();
    };
}

} // namespace

void InstalaRegrasTabelas(Sistema& s) {
    ModuloDados& m = *s.dados;
    // Runs after ModuloDados exists, since the hooks are stored in its tables.
    InstalaDeclarantes(s, m.cdsDeclarantes);
    InstalaDados(s, m.cdsDados);
    InstalaProdutores(s, m.cdsProdutores);
    InstalaNotasFiscais(s, m.cdsNotasFiscais);
    // Media rows leave the table only when the media list rebuilds it.
    m.cdsArquivosTransmissiveis.ganchos.AntesExcluir = [](Tabela&) { throw Abort(); };
}

} // namespace brenvo
