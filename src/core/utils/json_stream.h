#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>

class QIODevice;

// Walks the JSON text of a device without holding more of it than the value at hand: a
// document far larger than memory is read a value at a time (each value taken is handed back as
// its own bytes, to be parsed on its own), and any value can be stepped over without being kept.
//
// One rule for every JSON this application reads a piece at a time (the pull answer, the backup
// file): a document is taken exactly when the whole-document parse (QJsonDocument) takes it and
// it is JSON as RFC 8259 writes it. The parse is the stricter one on numbers (only those a double
// can hold), on nesting (at most kMaxDepth, counted from the document's root) and on the UTF-8 of
// texts; RFC 8259 is the stricter one on texts (no control character unescaped, no escape but
// \" \\ \/ \b \f \n \r \t and \u with four hexadecimal digits, where the parse reads "\q" as "q"
// and a backslash before a byte that is not ASCII as that byte alone) and on numbers (digits
// before a point and after it, where the parse takes "1." and ".5"). A byte-order mark at the
// very start is taken, as the parse takes it. Everything walked is checked so, a value stepped
// over as much as one taken, and a value taken parses to what the whole-document parse reads at
// its place. Nesting costs no call stack: however deep a value is nested, walking it cannot
// overflow.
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

    // The deepest nesting of objects and arrays the whole-document parse takes, the root's
    // own included.
    static constexpr int kMaxDepth = 1024;

    explicit JsonStream(QIODevice& device);

    // Called each time another piece of the device (about a megabyte) is read; whatever it
    // throws ends the walk there. Lets a long walk stop when its work is no longer wanted.
    void setOnEachPiece(std::function<void()> check) { _onEachPiece = std::move(check); }

    // The next byte after blanks, without taking it; 0 at the end of the text.
    char peek();
    // Takes the expected byte (after blanks), or fails.
    void expect(char c);
    // Takes the opening byte of an object ('{') or an array ('['); true when a member or an
    // entry follows, false when it closes at once (the closing byte is taken too).
    bool enter(char open);
    // Takes a "," (true) or the closing byte (false) that follows a member or an entry.
    bool nextOrClose(char close);
    // Keys longer than this are never one a reader looks for.
    static constexpr qint64 kMaxKeyBytes = 1024 * 1024;
    // Takes a string (a key) and gives its text as the whole-document parse reads it as a key; a
    // text longer than `maxBytes` is checked and stepped over, and given as a null string.
    QString string(qint64 maxBytes = kMaxKeyBytes);
    // The text of a string (a key) taken whole, quotes included, as string() gives it.
    static QString keyText(const QByteArray& quoted);
    // Takes the next value: its bytes when it is at most `keep` bytes long, else an empty array
    // and `*tooLong` set (the value is stepped over all the same).
    QByteArray take(qint64 keep, bool* tooLong = nullptr);
    // Steps over the next value.
    void skip() { take(0); }
    // Nothing but blanks is left.
    bool atEnd();

    // Where the next byte comes from, counted from the start of the device.
    qint64 offset() const { return _base + _pos; }
    // How many objects and arrays enclose the position.
    int depth() const { return _depth; }
    // Goes back (or on) to an offset met before, `depth` objects and arrays deep.
    void seek(qint64 offset, int depth);

    [[noreturn]] void fail(const QString& what) const;

private:
    bool ensure(qsizetype i);
    char at(qsizetype i);
    void skipSpace();
    void compact();
    void open(char bracket, QByteArray& nesting);
    // Each walks one token of a value being taken, from its first byte.
    void walkString();
    void walkNumber();
    void walkLiteral();
    void walkUtf8Sequence(uchar lead);
    // Keeps the bytes walked since the last call, while the value is short enough to be kept.
    void keepWalked();
    // Called as a long token is walked: lets the buffer drop what was walked.
    void keepUpIfLong();

    QIODevice& _device;
    QByteArray _buffer;
    qint64 _base = 0; // device offset of _buffer[0]
    qsizetype _pos = 0;
    int _depth = 0;
    bool _startChecked = false;
    std::function<void()> _onEachPiece;
    // The value being taken: what is kept of it so far, from where on it is not kept yet.
    QByteArray _kept;
    qsizetype _keptUpTo = 0;
    qint64 _keepLimit = 0;
    bool _keeping = false;
};
