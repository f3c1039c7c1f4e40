#pragma once
// Start-up rules that do not need a window: folders, operating mode, current day, developer gates,
// single instance, nightly close, first-use installation path, the numbered CONFIG.ini messages.

#include "sistema/configuracao.h"
#include "sistema/sistema.h"

#include <QDateTime>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

namespace brenvo {

// The run's Sistema with the edit rules of its tables installed. Every executable and every test starts
// from it; a Sistema made otherwise has tables without rules. A Sistema that only reads the workspace
// (Sistema::somenteLeitura) leaves the leftovers of killed runs alone.
std::unique_ptr<Sistema> CriaSistema(Interacao& ui, const QString& dirCorrente,
                                     Ambiente ambiente = Ambiente(), bool somenteLeitura = false);

// What a killed run leaves behind, removed by CriaSistema: the writer's temporary files beside its
// targets in the workspace and its working folders (a write still running keeps its own), and the
// scratch files "TempoEnvio.txt", "Tempo.txt", "TempoXml.xml", "TempoImpress.xml" not touched for ten
// minutes (another command may be using a fresh one). Nothing else is ever removed.
void RemoveSobrasDeExecucao(const QString& dirCorrente, const QDateTime& agora);

// The workspace: --pasta / BRENVO_PASTA when given, else "brenvo" in the user's data folder
// ($XDG_DATA_HOME, usually ~/.local/share) — never the folder the program is installed in.
QString RetornaDirCorrente(const QString& pastaPedida, const Ambiente& ambiente);

// "<the user's data folder>/<nome>".
QString PastaDadosUsuario(const QString& nome);

// "Hoje" := the clock's date and time.
void AtualizaModoOperacional(Sistema& s);

// The mode stored in CONFIG.ini ("IndexModoOperacao"; unreadable -> 0), or the one asked for ("H"/"P").
void CarregaModoOperacional(Sistema& s, const QString& modoPedido = QString());
// Stores the mode at close; a failure shows nothing (the closing window has nobody left to tell).
void GravaModoOperacional(Sistema& s);

// Developer gates. Their values are settings in [DESENVOLVIMENTO] of CONFIG.ini.
QString ContaDesenvolvedorConfigurada(const Sistema& s);
QString GrupoDesenvolvedoresConfigurado(const Sistema& s);
QString IpEstacaoDesenvolvimentoConfigurado(const Sistema& s);
bool EhContaDesenvolvedor(const Sistema& s, const QString& usuario);
bool EhGrupoDesenvolvedores(const Sistema& s, const QString& usuario);
bool EhRedeFabricante(const QString& dominio);
bool EhEstacaoDesenvolvimento(const Sistema& s, const QString& dominio, const QString& ip);

// The mode selector is enabled from 01/07/2023 on, or inside the maker's network.
bool SeletorModoHabilitado(const QDate& hoje, bool redeFabricante);

// Single instance: a lock named by the executable's bare file name in the runtime folder (or
// BRENVO_TRAVA). Answers the lock when this is the only instance, null when another holds it; any
// failure of the test counts as "not in use".
std::unique_ptr<QLockFile> TravaInstanciaUnica(const QString& nomeExecutavel, const Ambiente& ambiente,
                                               bool* outraInstancia);
QString MensagemInstanciaExistente(const QString& nomeExecutavel);

// Nightly close: between 01:00:00 and 01:59:59, once a day ("Shoutdown" holds the day it last ran).
bool DeveFecharDeMadrugada(const QDateTime& agora, const QDate& ultimoFechamento);
// Runs the test against CONFIG.ini and, when due, records the day. True = terminate now.
bool VerificaFechamentoNoturno(Sistema& s);

// First use: the part of the lower-cased installation path from its first "\qor" (or "/qor") on, or
// the whole path; a blank in it means the installation folder must be renamed.
QString TrechoCaminhoInstalacao(const QString& dirCorrente);
bool CaminhoInstalacaoComEspaco(const QString& dirCorrente);
QString MensagemPrimeiroUso();
QString MensagemCaminhoComEspaco(const QString& dirCorrente);

} // namespace brenvo
