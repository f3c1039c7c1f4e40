#pragma once
// What every command of brenvo-cli shares: the global options, the terminal user, the workspace.

#include "base/ambiente.h"
#include "base/interacao.h"
#include "base/trava_pasta.h"
#include "sistema/sistema.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace brenvo::cli {

// Exit statuses.
constexpr int kSaidaOk = 0;
constexpr int kSaidaDadosRecusados = 1;
constexpr int kSaidaNaoExecutou = 2;

// Messages go to stdout (or stderr, see below), one block per message; questions are answered Yes by
// --sim, asked on a terminal, otherwise answered No.
class InteracaoTerminal : public Interacao {
public:
    bool simParaTudo = false;
    bool mostraStatus = false;
    // Messages go to stderr: standard output then carries only what the command prints itself.
    bool mensagensNaSaidaDeErro = false;

    void Mensagem(const QString& texto, const QString& titulo, Icone icone) override;
    bool Pergunta(const QString& titulo, const QString& texto) override;
    bool PedeTexto(const QString& titulo, const QString& rotulo, QString& valor) override;
    void MostraTexto(const QString& titulo, const QString& texto) override;
    void Status(const QString& texto) override;
    void Progresso(qint64, qint64) override {}
    bool EscapePressionado() override { return false; }
    void ProcessaEventos() override {}
    bool EscolheArquivo(bool salvar, const QString& titulo, const QString& filtro, QString& caminho) override;
    // No browser here: the address is printed for the user to open.
    bool AbreEndereco(const QString& endereco) override;
};

// Prints a text to stdout / stderr (UTF-8), with a line end.
void Imprime(const QString& texto);
void ImprimeErro(const QString& texto);

// A command line the command cannot run: the problem and the command's syntax ("Uso: brenvo-cli " +
// sintaxe) go to stderr. Answers kSaidaNaoExecutou.
int ErroDeUso(const QString& problema, const QString& sintaxe);
// The problem of positional arguments beyond those the command takes.
QString ArgumentosAMais(const QStringList& sobra);

// How a command opens the workspace: holding it for its run (Escrita); only reading it, without the lock,
// beside the window or on a read-only disk (Leitura); or holding it when it can be had and only reading
// it otherwise (EscritaSePossivel).
enum class Acesso { Escrita, Leitura, EscritaSePossivel };

class ContextoCli {
public:
    Ambiente ambiente;
    QString pasta; // the workspace (installation folder)
    QString modo;  // "H", "P" or empty (the stored mode)
    InteracaoTerminal ui;
    const QCommandLineParser* parser = nullptr;
    QStringList argumentos; // the command's positional arguments (the command name removed)

    // Opens the workspace and creates the Sistema. With Escrita the workspace is held for the length of
    // the command: null (with the message printed, exit 2) when the window or another command holds it
    // or the lock cannot be made. With EscritaSePossivel such a refusal opens it to read only
    // (Sistema::somenteLeitura tells).
    Sistema* AbreSistema(Acesso acesso = Acesso::Escrita);
    Sistema* sistema() { return sistema_.get(); }

    ~ContextoCli();

private:
    std::unique_ptr<TravaPasta> trava_;
    std::unique_ptr<Sistema> sistema_;
};

// The workspace opened with its working folders (created unless it is only read). Null (the reason
// printed) when it is in use or a folder cannot be created.
Sistema* AbreComPastas(ContextoCli& ctx, Acesso acesso = Acesso::Escrita);

// The workspace as the main window leaves it after its creation and first activation: folders, the
// operating mode (--modo or the stored one), the declarant register and its list. Null (the reason
// printed) when the workspace is in use or its register cannot be loaded whole.
Sistema* AbreComoJanelaPrincipal(ContextoCli& ctx, Acesso acesso = Acesso::Escrita);

struct Comando {
    QString nome;
    QString sintaxe; // shown in --help, after the command name
    QString resumo;
    QList<QCommandLineOption> opcoes;
    std::function<int(ContextoCli&)> executa;
};

// Every command of the program; each group lives in its own file.
QList<Comando> TodosOsComandos();
QList<Comando> ComandosVerificacao();
QList<Comando> ComandosDeclarante();
QList<Comando> ComandosCompressao();
QList<Comando> ComandosImportacao();
QList<Comando> ComandosMidia();
QList<Comando> ComandosTransmissao();
QList<Comando> ComandosExportacao();
QList<Comando> ComandosProtocolo();
QList<Comando> ComandosVisualizacao();
QList<Comando> ComandosRede();
QList<Comando> ComandosExemplos();
QList<Comando> ComandosArquivo();
QList<Comando> ComandosConferencia();

} // namespace brenvo::cli
