#pragma once
/** @file fake_library_reader.h A scripted library reader for tests of pieces that fetch library parts. */
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QString>

#include "platform/check.h"
#include "track/library_piece_source.h"
#include "track/rail.h"

/** Serves libraries made by factories, by file name; counts the reads. */
class TFakeLibraryReader : public TLibraryFileReader {
public:
    using TFactory = std::function<std::vector<std::unique_ptr<TRail>>()>;

    std::map<QString, QString> Paths;      ///< file name → path it is installed at
    std::map<QString, TFactory> Libraries; ///< path → prototypes
    bool Throws = false;                   ///< reading raises a corrupt-file error
    int Reads = 0;                         ///< how often ReadLibrary ran

    QString LibraryPath(const QString &fileName) override
    {
        const auto found = Paths.find(fileName);
        return found == Paths.end() ? QString() : found->second;
    }

    bool ReadLibrary(const QString &path, std::vector<std::unique_ptr<TRail>> &pieces) override
    {
        ++Reads;
        if (Throws)
            throw EKavroError(QStringLiteral("corrupt library"));
        const auto found = Libraries.find(path);
        if (found == Libraries.end())
            return false;
        pieces = found->second();
        return true;
    }
};
