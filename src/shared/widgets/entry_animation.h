#pragma once

#include <QGraphicsEffect>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QVariantAnimation;

// Draws a widget faded and lowered by the entry's remaining distance: at progress p it is drawn
// with opacity p, (1 − p) × 16 pixels below its place. Only the drawing moves; the widget stays
// where it is, so it takes clicks and keys from its first frame.
class EntryEffect final : public QGraphicsEffect {
    Q_OBJECT

public:
    static constexpr int kSlide = 16;

    explicit EntryEffect(QObject* parent = nullptr);
    qreal progress() const { return _progress; }
    void setProgress(qreal progress);
    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    qreal _progress = 0;
};

// Lets the cards of a list enter once each: a card fades in while it slides up from 16 pixels
// below its place, over 250 ms + 40 ms × min(position, 6) with an ease-out cubic curve. A record
// whose card has entered once never animates again, however often its card is rebuilt.
class EntryAnimator final : public QObject {
    Q_OBJECT

public:
    explicit EntryAnimator(QObject* parent = nullptr);

    static int durationMs(int position);

    // Starts the entry of the card of `recordId` at `position`, unless that record has entered
    // already. Answers whether it started.
    bool enter(QWidget* card, const QString& recordId, int position);
    bool hasEntered(const QString& recordId) const { return _entered.contains(recordId); }
    // How many entries are running.
    int running() const { return _running; }
    // Turns the animation off (the card simply appears); records still count as entered.
    void setEnabled(bool enabled) { _enabled = enabled; }

private:
    QSet<QString> _entered;
    int _running = 0;
    bool _enabled = true;
};
