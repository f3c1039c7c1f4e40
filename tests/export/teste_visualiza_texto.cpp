// The text window's save item.

#include "ambiente_teste.h"
#include "export/visualiza_texto.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

TEST(VisualizaTexto, PropoeNomeEGravaEmWindows1252) {
    AmbienteTeste a;
    Sistema& s = a.s();
    s.Declarante.CD_CNPJ = "11222333000181";
    s.Declarante.NM_DECLARANTE = "LATICINIO S/A";
    // The slash in the declarant's name becomes an underscore in the proposed file name, which
    // sits under DirCorrente in Arquivos_Textos; the call has also created that folder.
    const QString proposto = RetornaArquivoTextoProposto(s);
    EXPECT_EQ(proposto,
              s.DirCorrente + "Arquivos_Textos/Resultado_Validacao_11222333000181_LATICINIO S_A.txt");
    EXPECT_TRUE(QFileInfo(a.Caminho("Arquivos_Textos")).isDir());

    // Cancelled: nothing written.
    a.ui.arquivos.push_back(std::nullopt);
    EXPECT_FALSE(SalvaTextoVisualizado(s, "x"));
    // The save dialog was offered the proposed path, as the text of the last recorded event.
    EXPECT_EQ(a.ui.eventos.back().texto, proposto);
    EXPECT_FALSE(QFileInfo::exists(proposto));

    a.ui.arquivos.push_back(proposto);
    // Compared byte by byte, ç and ã are written as one byte each and the \n becomes \r\n.
    EXPECT_TRUE(SalvaTextoVisualizado(s, "Linha ação\nfim"));
    EXPECT_EQ(a.Le("Arquivos_Textos/Resultado_Validacao_11222333000181_LATICINIO S_A.txt"),
              QByteArray("Linha a\xE7\xE3o\r\nfim"));

    // A folder where the file should be: the reason is shown, nothing crashes.
    a.ui.arquivos.push_back(a.Caminho("Arquivos_Textos"));
    // The chosen path is an existing folder, so the write fails and exactly one message is
    // recorded.
    EXPECT_FALSE(SalvaTextoVisualizado(s, "y"));
    EXPECT_EQ(a.ui.Mensagens().size(), 1);
}
