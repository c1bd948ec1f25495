#pragma once

#include <QByteArray>
#include <QString>

// Opening a file that the program reads to its end: a recording or a device script. The name stays
// bytes, as the environment or the command line gave it, so that a name that is not UTF-8 (a
// Latin-5 "kayıt.wav") still opens. Only a regular file is opened: a FIFO, a device or a directory
// is refused without waiting on it, since reading one could block the program or never end.
namespace regularfile {

// An open file descriptor, closed with its owner.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd)
        : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept
        : m_fd(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Hands the descriptor over; this one is closed from then on.
    int release();

private:
    int m_fd = -1;
};

struct Opened {
    Descriptor file;
    qint64 size = 0;
    // Why the file was not opened, in Turkish; empty when it is open.
    QString failure;
};

// Opens name for reading, blocking from then on, when it is a regular file.
Opened openForReading(const QByteArray& name);

// The name as the user reads it in a message: UTF-8 where it is, the program's code page
// otherwise.
QString displayName(const QByteArray& name);

} // namespace regularfile
