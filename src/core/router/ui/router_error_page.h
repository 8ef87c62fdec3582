#pragma once

#include <QWidget>

// Shown for a location that no route matches or that redirects too often; offers the way back
// to the workspace list.
class RouterErrorPage final : public QWidget {
    Q_OBJECT

public:
    explicit RouterErrorPage(const QString& error, QWidget* parent = nullptr);
};
