#pragma once

#include <QWidget>
#include <functional>

// Stands in for a screen whose part of the application is not built yet: shows the screen's
// name and the location it was opened with, and offers the way back when there is one.
class PlaceholderScreen final : public QWidget {
    Q_OBJECT

public:
    PlaceholderScreen(const QString& name, const QString& detail, QWidget* parent = nullptr);

    QString name() const { return _name; }
    // Runs whenever the screen is shown.
    void setOnShown(std::function<void()> onShown) { _onShown = std::move(onShown); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString _name;
    QWidget* _back;
    std::function<void()> _onShown;
};
