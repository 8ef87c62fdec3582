#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh home folder for one test: HOME and the XDG folders point into a temporary directory
// for the lifetime of the object, so Paths::documents() and every file the application writes
// land there. The previous values come back on destruction.
class TestHome {
public:
    // Over `folder` instead, when one is named: a home an earlier one was pointed at (as the
    // next start of the application finds it); the folder stays.
    explicit TestHome(const QString& folder = QString());
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    QString path() const { return _folder.isEmpty() ? _dir.path() : _folder; }
    QString documents() const;

private:
    QTemporaryDir _dir;
    QString _folder;
    QByteArray _oldHome;
    QByteArray _oldConfig;
    QByteArray _oldData;
};
