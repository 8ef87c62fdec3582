// The start-up bench's baseline: a bare Qt window, started the way the application is, that opens
// the application's store with SQLite, reads its workspaces and paints the first one as the
// application's workspace tile does (the rounded icon in the workspace's colour, the name beside
// it). It stays open until it is ended.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QWidget>
#include <sqlite3.h>

namespace {
class Tile final : public QWidget {
public:
    Tile(QString name, QColor colour)
        : _name(std::move(name))
        , _colour(colour) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_colour);
        const QRect icon(34, 30, 48, 48);
        p.drawRoundedRect(QRectF(icon), 10, 10);
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(palette().text().color());
        p.drawText(QRect(icon.right() + 12, icon.top(), 400, icon.height()), Qt::AlignVCenter, _name);
    }

private:
    QString _name;
    QColor _colour;
};
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QByteArray path =
        QFile::encodeName(QDir::home().filePath(QStringLiteral("Documents/tolvane_db.db")));
    sqlite3* db = nullptr;
    QString name;
    QColor colour(Qt::gray);
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT name, color FROM workspaces ORDER BY created_at LIMIT 1", -1, &stmt,
                           nullptr);
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            colour = QColor(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    Tile window(name, colour);
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
