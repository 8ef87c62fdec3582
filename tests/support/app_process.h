#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QProcess;
class TestHome;

// The built application, started as a user would, for tests that watch it from outside.
namespace AppProcess {

// The application binary beside the test binaries.
QString binary();
// Starts it on the offscreen platform with `home` as its home folder; its output goes to
// `logName` in that folder.
std::unique_ptr<QProcess> start(const TestHome& home, const QString& logName,
                                const QStringList& arguments = {});
// The application's store file in `home`.
QString storePath(const TestHome& home);

} // namespace AppProcess
