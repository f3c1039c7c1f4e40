#pragma once
// A scripted user for tests: records every text shown and answers questions, input boxes and file
// dialogs from queues. A test must script every answer it relies on, the No of a question included:
// reaching a question, input box or file dialog with its queue empty fails the running test (it is then
// answered No / cancelled so the test goes on), and so do answers still queued when the object is
// destroyed, since a test that never reaches its scripted question proves nothing.

#include "base/interacao.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace brenvo::teste {

struct Evento {
    enum Tipo { Mensagem, Pergunta, PedeTexto, MostraTexto, Status, Arquivo, Endereco } tipo;
    QString titulo;
    QString texto;
};

class InteracaoRoteirizada : public Interacao {
public:
    InteracaoRoteirizada() = default;
    InteracaoRoteirizada(const InteracaoRoteirizada&) = delete;
    InteracaoRoteirizada& operator=(const InteracaoRoteirizada&) = delete;
    ~InteracaoRoteirizada() override;

    // Queues of answers.
    std::deque<bool> respostas;                  // Pergunta: true = Yes
    std::deque<std::optional<QString>> textos;   // PedeTexto: nullopt = Cancel
    std::deque<std::optional<QString>> arquivos; // EscolheArquivo: nullopt = Cancel
    // The answer to every question once the queue is empty, for a test that means the same answer to all
    // of them (a held Escape asks again at every poll); unset, an unscripted question fails the test.
    std::optional<bool> respostaSempre;
    int escapeApos = -1; // EscapePressionado answers true from this call on (-1: never)
    // Called at every progress report: lets a test make a long task fail midway (memory running out).
    std::function<void(qint64 posicao)> aoProgresso;

    std::vector<Evento> eventos;
    qint64 progressoPosicao = 0, progressoMaximo = 0;
    int chamadasEscape = 0;
    int processamentos = 0;

    void Mensagem(const QString& texto, const QString& titulo, Icone) override;
    bool Pergunta(const QString& titulo, const QString& texto) override;
    bool PedeTexto(const QString& titulo, const QString& rotulo, QString& valor) override;
    void MostraTexto(const QString& titulo, const QString& texto) override;
    void Status(const QString& texto) override;
    void Progresso(qint64 posicao, qint64 maximo) override;
    bool EscapePressionado() override;
    void ProcessaEventos() override { ++processamentos; }
    bool EscolheArquivo(bool salvar, const QString& titulo, const QString& filtro, QString& caminho) override;
    // Recorded; the address counts as opened unless abreEnderecos is false.
    bool AbreEndereco(const QString& endereco) override;
    bool abreEnderecos = true;

    // Texts of the events of one kind, in order.
    QStringList Textos(Evento::Tipo tipo) const;
    QStringList Mensagens() const { return Textos(Evento::Mensagem); }
    QStringList Perguntas() const { return Textos(Evento::Pergunta); }
    QString UltimoStatus() const;
    void Limpa() { eventos.clear(); }

    // Fails the running test for every answer still queued, then drops them; the destructor calls it.
    void VerificaRespostasUsadas();
};

} // namespace brenvo::teste
