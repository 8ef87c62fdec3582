/*
 * Holds two fixed tables, each a static local built on the first call and handed out by const
 * reference. Callers share one list, and the reference stays valid while the program runs
 * normally.
 */
#include "features/workspaces/models/workspace_choices.h"

namespace WorkspaceChoices {

// The first entry is the same emoji as defaultIcon. The variation selector counts when texts are
// compared: the heart is U+2764 followed by U+FE0F, so a copy without the selector does not equal
// the entry here. Keep it when editing the list.
const QList<QString>& icons() {
    static const QList<QString> list = {
        QStringLiteral("💼"),       QStringLiteral("🏠"),       QStringLiteral("🚀"),
        QStringLiteral("🌐"),       QStringLiteral("💪"),       QStringLiteral("📚"),
        QStringLiteral("📅"),       QStringLiteral("⏰"),       QStringLiteral("☁️"),
        QStringLiteral("💻"),       QStringLiteral("☕"),       QStringLiteral("🧭"),
        QStringLiteral("🗄️"), QStringLiteral("🎬"),       QStringLiteral("🏁"),
        QStringLiteral("📁"),       QStringLiteral("🎮"),       QStringLiteral("🎁"),
        QStringLiteral("🌍"),       QStringLiteral("❤️"),  QStringLiteral("🖼️"),
        QStringLiteral("🔑"),       QStringLiteral("💡"),       QStringLiteral("🔒"),
        QStringLiteral("📧"),       QStringLiteral("🗺️"), QStringLiteral("🎵"),
        QStringLiteral("📝"),       QStringLiteral("✏️"),  QStringLiteral("📱"),
        QStringLiteral("💰"),       QStringLiteral("📍"),       QStringLiteral("✈️"),
        QStringLiteral("▶️"),  QStringLiteral("🔌"),       QStringLiteral("🖨️"),
        QStringLiteral("⚙️"),  QStringLiteral("🛡️"), QStringLiteral("😊"),
        QStringLiteral("⭐"),       QStringLiteral("☀️"),  QStringLiteral("🏷️"),
        QStringLiteral("🎯"),       QStringLiteral("⏱️"),  QStringLiteral("🔧"),
        QStringLiteral("🏆"),       QStringLiteral("☂️"),  QStringLiteral("👤"),
        QStringLiteral("🎥"),       QStringLiteral("👛"),       QStringLiteral("📊"),
        QStringLiteral("📈"),       QStringLiteral("🧠"),    QStringLiteral("🎨"),
        QStringLiteral("🧩"),    QStringLiteral("🔄"),       QStringLiteral("🔔"),
        QStringLiteral("📌"),       QStringLiteral("🧰"),    QStringLiteral("📋"),
    };
    return list;
}

// This QColor constructor ignores the alpha byte and makes the colour opaque, so six digits are
// enough: 0xF44336 becomes red 244, green 67, blue 54. QColor::fromRgba would read the same number
// as fully transparent.
const QList<QColor>& colors() {
    static const QList<QColor> list = {
        QColor(0xF44336), QColor(0xE91E63), QColor(0x9C27B0), QColor(0x673AB7), QColor(0x3F51B5),
        QColor(0x2196F3), QColor(0x03A9F4), QColor(0x00BCD4), QColor(0x009688), QColor(0x4CAF50),
        QColor(0x8BC34A), QColor(0xCDDC39), QColor(0xFFEB3B), QColor(0xFFC107), QColor(0xFF9800),
        QColor(0xFF5722), QColor(0x795548), QColor(0x9E9E9E), QColor(0x607D8B),
    };
    return list;
}

} // namespace WorkspaceChoices
