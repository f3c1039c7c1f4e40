#include "ambiente_teste.h"
#include "tfprincipal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

TEST(Principal, TituloLegendaEPastas) {
    AmbienteTeste a;
    gui::TfPrincipal janela(a.s());
    EXPECT_EQ(QCoreApplication::applicationName(), "1.0.0.1 - ß - Brenvo - QOR-ZQ");
    EXPECT_EQ(janela.windowTitle(), "1.0.0.1 - ß - Brenvo - QOR-ZQ (" + QDir::toNativeSeparators(a.s().DirCorrente) + ")");
    EXPECT_TRUE(QFileInfo(a.Caminho("Arquivos_ZIB")).isDir());
}
