#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh home folder for one test: HOME and the XDG folders point into a temporary directory
// for the lifetime of the object, so Paths::documents() and every file the application writes
// land there. The previous values come back on destruction.
class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    QString path() const { return _dir.path(); }
    QString documents() const;

private:
    QTemporaryDir _dir;
    QByteArray _oldHome;
    QByteArray _oldConfig;
    QByteArray _oldData;
};
