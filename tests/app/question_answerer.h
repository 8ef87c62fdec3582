#pragma once

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Answers every question that opens, whenever it opens (some pages ask only after a save has
// ended): with the button showing the answer expected, else by dismissing it. Counts them.
class QuestionAnswerer : public QObject {
public:
    QuestionAnswerer() {
        connect(&_poll, &QTimer::timeout, this, &QuestionAnswerer::answer);
        _poll.start(10);
    }
    // The answer to the questions of the next step.
    void expect(const QString& answer) {
        _answer = answer;
        _asked = 0;
    }
    int asked() const { return _asked; }
    // Held, it answers nothing: the questions wait for whoever answers them.
    void hold(bool held) { _held = held; }

private:
    void answer() {
        if (_held)
            return;
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        ++_asked;
        QWidget* window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (!_answer.isEmpty() && button->text() == _answer)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        if (dialog->isVisible())
            dialog->reject();
        // Where no window manager gives the activation back, by hand.
        if (window)
            QTimer::singleShot(0, window, [window] { QApplication::setActiveWindow(window); });
    }

    QTimer _poll;
    QString _answer;
    int _asked = 0;
    bool _held = false;
};
