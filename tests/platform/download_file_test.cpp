// Downloads into a file against a loopback server: the file appears whole, an announced length that never
// arrives leaves nothing, and a target that cannot be written says why without asking the network.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/download.h"

namespace DownloadFileTest {

// Answers every request with the body, announcing `Announced` bytes (the body's size when 0).
class TFileServer : public QObject {
public:
    TFileServer()
    {
        Server.listen(QHostAddress::LocalHost, 0);
        connect(&Server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = Server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++Requests;
                    const qsizetype announced = Announced > 0 ? Announced : Body.size();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(announced) +
                                  "\r\nConnection: close\r\n\r\n" + Body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl Url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/file.tar.gz").arg(Server.serverPort())); }

    QByteArray Body = QByteArray(100000, 'b');
    qsizetype Announced = 0;
    int Requests = 0;

private:
    QTcpServer Server;
};

TFetchPolicy LoopbackPolicy()
{
    TFetchPolicy policy;
    policy.AllowLoopbackHttp = true;
    policy.TimeoutMs = 60000;
    policy.MaxBytes = 1 << 20;
    return policy;
}

TEST(DownloadUrlToFile, WritesTheWholeFileOrLeavesTheTargetAsItWas)
{
    TFileServer server;
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("file.tar.gz"));
    std::vector<int64_t> seen;
    const TFileDownloadResult whole = DownloadUrlToFile(server.Url(), target, LoopbackPolicy(), [&](int64_t received, int64_t total) {
        EXPECT_EQ(total, server.Body.size());
        seen.push_back(received);
        return true;
    });
    ASSERT_TRUE(whole.Ok()) << whole.Code;
    EXPECT_EQ(whole.Bytes, server.Body.size());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), server.Body.size());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), server.Body);
    file.close();

    // The connection ends before the announced length: the earlier file stays, nothing else is left.
    server.Announced = server.Body.size() + 500;
    server.Body = "short";
    const TFileDownloadResult cut = DownloadUrlToFile(server.Url(), target, LoopbackPolicy());
    EXPECT_FALSE(cut.Ok());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().size(), 100000);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file.tar.gz")});
}

TEST(DownloadUrlToFile, ATargetThatCannotBeWrittenSaysWhyBeforeAnyRequest)
{
    TFileServer server;
    QTemporaryDir folder;
    const TFileDownloadResult result =
        DownloadUrlToFile(server.Url(), folder.filePath(QStringLiteral("no/such/folder/file.tar.gz")), LoopbackPolicy());
    EXPECT_EQ(result.Code, DownloadCannotWrite);
    EXPECT_TRUE(result.FileError.endsWith(QStringLiteral("No such file or directory."))) << result.FileError.toStdString();
    EXPECT_EQ(server.Requests, 0);
    // A plain address is refused as the fetch refuses it.
    TFetchPolicy production;
    EXPECT_EQ(DownloadUrlToFile(server.Url(), folder.filePath(QStringLiteral("f")), production).Code, DownloadInvalidUrl);
}

// A download saved through a symbolic link lands in the file the link names; the link stays.
TEST(DownloadUrlToFile, ThroughALinkTheFileItNamesReceivesTheDownload)
{
    TFileServer server;
    QTemporaryDir folder;
    const QString link = folder.filePath(QStringLiteral("file.tar.gz"));
    ASSERT_EQ(::symlink("real.tar.gz", QFile::encodeName(link).constData()), 0);
    ASSERT_TRUE(DownloadUrlToFile(server.Url(), link, LoopbackPolicy()).Ok());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile file(folder.filePath(QStringLiteral("real.tar.gz")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), server.Body);
}

} // namespace DownloadFileTest
