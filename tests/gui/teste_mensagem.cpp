// The announcement window.

#include "ambiente_teste.h"
#include "tfmensagem.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

TEST(TfMensagem, ComunicadoEhTextoSimplesNuncaMarcacao) {
    AmbienteTeste a;
    // Tags, a link and an entity: Texto must return them unchanged, because the announcement is
    // never read as markup.
    const QString texto = QStringLiteral("<b>Atenção</b> <a href=\"http://x\">clique</a>\n&amp; fim");
    a.s().tela.textoComunicado = texto;
    gui::TfMensagem janela(a.s());
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Mensagem"));
    EXPECT_EQ(janela.Texto(), texto);
    // The label with the application's link is present whatever the announcement says.
    EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("lblLinkAplicativo"))
                  ->text()
                  .contains(QStringLiteral("Aplicativo: instalador e manual")),
              true);
}
