// What the import benchmarks share: their common options, the synthetic month, the system set up for
// it, the process's memory figures, and child processes timed with their own peak memory.
#pragma once

#include "gerador_mes.h"

#include "base/periodo.h"
#include "layout/carga_leiautes.h"
#include "sistema/sistema.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace brenvo::bench {

// The options every import benchmark takes: --produtores N, --recebimentos M, --arquivo F, --manter.
struct OpcoesImportacao {
    gerador::OpcoesMes mes;
    QString arquivo; // empty: a synthetic month is generated
    bool manter = false;

    OpcoesImportacao() {
        mes.produtores = 20000;
        mes.recebimentos = 30;
    }
    // Takes args[i] (and its value) when it is one of the common options.
    bool Le(const QStringList& args, int& i) {
        const bool temValor = i + 1 < args.size();
        if (args[i] == QLatin1String("--produtores") && temValor)
            mes.produtores = args[++i].toInt();
        else if (args[i] == QLatin1String("--recebimentos") && temValor)
            mes.recebimentos = args[++i].toInt();
        else if (args[i] == QLatin1String("--arquivo") && temValor)
            arquivo = args[++i];
        else if (args[i] == QLatin1String("--manter"))
            manter = true;
        else
            return false;
        return true;
    }
};

// The example declarant registered and the month's period selected, as before a user's import.
inline void PreparaSistema(Sistema& s, const gerador::OpcoesMes& o, const char* extensao) {
    CarregaLeiautes(s);
    Tabela& decl = s.dados->cdsDeclarantes;
    decl.Anexa();
    decl.DefineTexto(QStringLiteral("NM_DECLARANTE"), o.nome);
    decl.DefineTexto(QStringLiteral("CD_CNPJ"), o.cnpj);
    decl.DefineTexto(QStringLiteral("CD_IE"), o.ie);
    decl.DefineTexto(QStringLiteral("DS_EMAIL"), o.email);
    decl.Grava();
    s.Periodo = *RetornaPeriodo(o.ano, o.mes, QString(QLatin1Char('.')) + QLatin1String(extensao));
}

// A figure of /proc/self/status in kB (VmRSS, VmHWM), -1 when absent.
inline long StatusKb(const char* campo) {
    std::ifstream f("/proc/self/status");
    std::string linha;
    const std::string chave = std::string(campo) + ":";
    while (std::getline(f, linha))
        if (linha.rfind(chave, 0) == 0) return std::stol(linha.substr(chave.size()));
    return -1;
}

// Starts the process's peak resident memory again from its current size.
inline void ZeraPico() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Medida {
    double segundos = 0; // wall time
    double cpu = 0;      // user + system
    long picoKb = -1;    // -1: the child failed
};

// A function of this program run in a child process, timed, with the child's own peak memory.
inline Medida ExecutaFilho(const std::function<int()>& filho) {
    QElapsedTimer t;
    t.start();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int r = filho();
        std::fflush(nullptr);
        _exit(r);
    }
    int estado = 0;
    struct rusage uso {};
    wait4(pid, &estado, 0, &uso);
    Medida m;
    m.segundos = t.nsecsElapsed() / 1e9;
    m.cpu = uso.ru_utime.tv_sec + uso.ru_stime.tv_sec + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
    if (WIFEXITED(estado) && WEXITSTATUS(estado) == 0) m.picoKb = uso.ru_maxrss;
    return m;
}

// The best of `vezes` runs (the machine may be shared): fastest wall and processor times, highest peak.
// rodada, when given, tells the child which run it is. A failed run ends the measure with it.
inline Medida ExecutaMelhor(const std::function<int()>& filho, int vezes, int* rodada = nullptr) {
    Medida melhor;
    for (int i = 0; i < vezes; ++i) {
        if (rodada) *rodada = i;
        const Medida m = ExecutaFilho(filho);
        if (m.picoKb < 0) return m;
        if (i == 0 || m.segundos < melhor.segundos) melhor.segundos = m.segundos;
        if (i == 0 || m.cpu < melhor.cpu) melhor.cpu = m.cpu;
        melhor.picoKb = std::max(melhor.picoKb, m.picoKb);
    }
    return melhor;
}

// In a child: replaces it by a program, its output sent to `saida` when given.
inline int ExecutaPrograma(const std::vector<std::string>& args, const char* saida = nullptr) {
    if (saida && !std::freopen(saida, "w", stdout)) return 126;
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    return 127;
}

// The month to import: the file given by --arquivo, or a synthetic one written into pasta under the name
// the import expects, by `grava` in a child process (the writer's memory must not stay in the process
// that measures). Empty when the writing failed.
inline QString MesParaImportar(const OpcoesImportacao& op, const QTemporaryDir& pasta, const char* extensao,
                               void (*grava)(const gerador::OpcoesMes&, const QString&)) {
    if (!op.arquivo.isEmpty()) return op.arquivo;
    const gerador::OpcoesMes& o = op.mes;
    const QString arquivo = pasta.filePath(QStringLiteral("BRV_H_01_%1_%2%3.%4")
                                               .arg(o.ie)
                                               .arg(o.ano)
                                               .arg(o.mes, 2, 10, QLatin1Char('0'))
                                               .arg(QLatin1String(extensao)));
    const Medida m = ExecutaFilho([&] {
        try {
            grava(o, arquivo);
            return 0;
        } catch (const std::exception& e) {
            std::printf("falha: %s\n", e.what());
            return 1;
        }
    });
    if (m.picoKb < 0) return QString();
    std::printf("mês gerado: %d produtores x %d recebimentos em %.2f s\n", o.produtores, o.recebimentos,
                m.segundos);
    return arquivo;
}

} // namespace brenvo::bench
