#pragma once

#include "sistema/sistema.h"
#include "viewer/visualizador.h"

#include <QDialog>

#include <optional>

#include <pugixml.hpp>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace brenvo::gui {

class GradeDados;

// "Visualizador de conteúdos de arquivos XML": one media as XML, as the text listing and as three grids.
// The rules are the viewer core's (viewer/visualizador.h); the window mirrors EstadoVisualizador.
class TfVisualizador : public QDialog {
    Q_OBJECT
public:
    explicit TfVisualizador(Sistema& sistema, QWidget* parent = nullptr);

    // Parses the media file; a parse failure is told (the parser's words) and answers false.
    bool CarregaDocumento(const QString& arquivoXml);
    // The media file shown modally; the load runs at the first activation.
    void Mostra(const QString& arquivoXml);
    // The first activation's load; later calls of the same opening do nothing.
    void Ativa();

    EstadoVisualizador& estado() { return v_; }

public Q_SLOTS:
    // "Gerar protocolo": the protocol page of the media shown, in the print preview.
    void geraProtocolo();

protected:
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    QWidget* CriaPaginaGrade(GradeDados*& grade, Tabela& tabela, const QString& nome);
    void EspelhaEstado();
    void MostraXml();
    void AoMudarPagina();
    Tabela* TabelaAtiva();
    GradeDados* GradeAtiva() const;
    // The viewer's keys; true when the key was taken.
    bool Tecla(QObject* origem, QKeyEvent* evento);
    void MenuGrade(GradeDados* grade, const QPoint& ponto);

    Sistema& s_;
    EstadoVisualizador v_;
    pugi::xml_document doc_;
    QString arquivoXml_;
    bool ativado_ = false;
    // While the media is read (events get through), a close waits for the reading to stop.
    bool carregando_ = false;
    std::optional<int> fechamentoPendente_;
    Tabela* tabelaEscape_ = nullptr; // the table of the sheet chosen last

    QPushButton* btnFechar_;
    QPushButton* btnGerarProtocolo_;
    QLabel* stArquivoSelecionado_;
    QTabWidget* pgcFormatos_;
    QTabWidget* pgcPlanilhas_;
    QPlainTextEdit* mmXml_;
    QPlainTextEdit* mmTexto_;
    GradeDados* gradeProdutores_ = nullptr;
    GradeDados* gradeNotas_ = nullptr;
    GradeDados* gradeRecebimentos_ = nullptr;
    QList<QLabel*> avisosMuitoGrande_;
    QLabel* stMensagens_;
    QAction* acFiltrar_;
    QAction* acDesativarFiltro_;
    QAction* acExibirLinha_;
};

} // namespace brenvo::gui
