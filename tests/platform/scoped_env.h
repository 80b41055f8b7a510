#pragma once
/** @file scoped_env.h Sets or clears environment variables for one test and restores them afterwards. */
#include <utility>
#include <vector>

#include <QByteArray>

namespace PlatformTest {

/** Restores every variable it changed, in reverse order, when it goes out of scope. */
class TScopedEnv {
public:
    TScopedEnv() = default;
    TScopedEnv(const TScopedEnv &) = delete;
    TScopedEnv &operator=(const TScopedEnv &) = delete;
    ~TScopedEnv()
    {
        for (auto it = Saved.rbegin(); it != Saved.rend(); ++it) {
            if (it->second.first)
                qputenv(it->first.constData(), it->second.second);
            else
                qunsetenv(it->first.constData());
        }
    }

    /** Sets the variable to the value. */
    void Set(const char *name, const QByteArray &value)
    {
        Remember(name);
        qputenv(name, value);
    }

    /** Removes the variable. */
    void Unset(const char *name)
    {
        Remember(name);
        qunsetenv(name);
    }

private:
    void Remember(const char *name)
    {
        Saved.push_back({QByteArray(name), {qEnvironmentVariableIsSet(name), qgetenv(name)}});
    }

    std::vector<std::pair<QByteArray, std::pair<bool, QByteArray>>> Saved; ///< name, (was set, old value)
};

} // namespace PlatformTest
