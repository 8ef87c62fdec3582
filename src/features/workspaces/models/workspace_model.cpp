#include "features/workspaces/models/workspace_model.h"

QColor workspaceColorOf(const QString& text) {
    QString digits = text;
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    bool ok = false;
    const qulonglong value = (QStringLiteral("FF") + digits).toULongLong(&ok, 16);
    if (!ok || digits.isEmpty())
        return QColor::fromRgba(kWorkspaceFallbackColor);
    return QColor::fromRgba(QRgb(value & 0xFFFFFFFFull));
}

QString workspaceIconText(const QString& icon) {
    return icon.isEmpty() ? QStringLiteral("📁") : icon;
}

qint64 workspaceAgeDays(const QDateTime& createdAt, const QDateTime& now) {
    const qint64 ms = createdAt.msecsTo(now);
    return ms <= 0 ? 0 : ms / 86'400'000;
}
