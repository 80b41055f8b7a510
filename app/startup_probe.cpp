/** @file startup_probe.cpp A start-up timer for benchmarks, off unless the environment asks for it.
 *  With KAVROPLAN_STARTUP_PROBE set (to anything but empty), the program ends at the first moment its event
 *  loop is idle after a main window was painted, and prints on its standard output one line
 *    startup-probe idle_ns=<CLOCK_MONOTONIC at that moment> peak_rss_kb=<VmHWM> rss_kb=<VmRSS>
 *  so that a launcher that read the clock before starting it knows how long the start took and how much
 *  memory it held. The process ends without its shutdown (nothing is saved, no dialog asks), since only
 *  the start is measured. The same file is built into the minimal Qt program the start is compared
 *  with, so both end at the same moment of their start. */
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QWidget>

namespace StartupProbe {

// A "Vm…" figure of /proc/self/status in kB, 0 when missing.
long StatusKb(const char *field)
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kb = 0;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            kb = std::atol(line + length + 1);
            break;
        }
    }
    std::fclose(status);
    return kb;
}

[[noreturn]] void ReportAndEnd()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("startup-probe idle_ns=%lld peak_rss_kb=%ld rss_kb=%ld\n",
                (long long)now.tv_sec * 1000000000LL + now.tv_nsec, StatusKb("VmHWM"), StatusKb("VmRSS"));
    std::fflush(stdout);
    _exit(0);
}

// Watches the application's paint events; after the first one of a main window, the next time the
// event loop is about to wait for events the start is over.
class TPaintWatch : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!Armed && event->type() == QEvent::Paint && watched->isWidgetType()) {
            QWidget *window = static_cast<QWidget *>(watched)->window();
            if (qobject_cast<QMainWindow *>(window) && window->isVisible()) {
                Armed = true;
                if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
                    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] { ReportAndEnd(); });
            }
        }
        return false;
    }

private:
    bool Armed = false;
};

void Install()
{
    if (qEnvironmentVariableIsEmpty("KAVROPLAN_STARTUP_PROBE"))
        return;
    QCoreApplication *app = QCoreApplication::instance();
    app->installEventFilter(new TPaintWatch());
}

} // namespace StartupProbe

namespace {
void InstallStartupProbe()
{
    StartupProbe::Install();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallStartupProbe)
