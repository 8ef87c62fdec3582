#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

class QIODevice;

// Walks the JSON text of a device without holding more of it than the value at hand: a
// document far larger than memory is read a value at a time (each value taken is handed back as
// its own bytes, to be parsed on its own), and any value can be stepped over without being kept.
// The separators between members and entries are checked as they are walked, and every string
// and bracket must close; a value's own syntax is checked when the caller parses what `take`
// hands back. Nesting costs no stack, so however
// deep a value is nested, walking it cannot overflow.
class JsonStream {
public:
    // The text is not JSON, or ends too early; the message names the byte where it was met.
    class SyntaxError : public std::runtime_error {
    public:
        explicit SyntaxError(const QString& message)
            : std::runtime_error(message.toStdString()) {}
    };
    // The device could not be read.
    class ReadError : public std::runtime_error {
    public:
        explicit ReadError(const QString& message)
            : std::runtime_error(message.toStdString()) {}
    };

    explicit JsonStream(QIODevice& device);

    // The next byte after blanks, without taking it; 0 at the end of the text.
    char peek();
    // Takes the expected byte (after blanks), or fails.
    void expect(char c);
    // Takes the opening byte of an object ('{') or an array ('['); true when a member or an
    // entry follows, false when it closes at once (the closing byte is taken too).
    bool enter(char open);
    // Takes a "," (true) or the closing byte (false) that follows a member or an entry.
    bool nextOrClose(char close);
    // Takes a string (a key) and gives its text.
    QString string();
    // Takes the next value: its bytes when it is at most `keep` bytes long, else an empty array
    // and `*tooLong` set (the value is stepped over all the same).
    QByteArray take(qint64 keep, bool* tooLong = nullptr);
    // Steps over the next value.
    void skip() { take(0); }
    // Nothing but blanks is left.
    bool atEnd();

    // Where the next byte comes from, counted from the start of the device.
    qint64 offset() const { return _base + _pos; }
    // Goes back (or on) to an offset met before.
    void seek(qint64 offset);

    [[noreturn]] void fail(const QString& what) const;

private:
    bool ensure(qsizetype i);
    char at(qsizetype i);
    void skipSpace();
    void compact();

    QIODevice& _device;
    QByteArray _buffer;
    qint64 _base = 0; // device offset of _buffer[0]
    qsizetype _pos = 0;
};
