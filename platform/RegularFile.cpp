#include "platform/RegularFile.h"

#include "platform/CodePage.h"

#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace regularfile {

namespace {

QString errorText(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("böyle bir dosya yok");
    case EACCES:
    case EPERM:
        return QStringLiteral("okuma izni yok");
    case ENAMETOOLONG:
        return QStringLiteral("dosya adı çok uzun");
    case ELOOP:
        return QStringLiteral("sembolik bağlar bir döngü oluşturuyor");
    case EIO:
        return QStringLiteral("giriş/çıkış hatası");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("çok fazla açık dosya var");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("bir klasör, dosya değil");
    if (S_ISFIFO(mode))
        return QStringLiteral("bir FIFO, dosya değil");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("bir aygıt, dosya değil");
    return QStringLiteral("sıradan bir dosya değil");
}

} // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (m_fd >= 0)
        ::close(m_fd);
}

int Descriptor::release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

Opened openForReading(const QByteArray& name) {
    Opened opened;
    // Without O_NONBLOCK, opening a FIFO waits for a writer; the kind is known only once it is
    // open.
    Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen()) {
        opened.failure = errorText(errno);
        return opened;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        opened.failure = errorText(errno);
        return opened;
    }
    if (!S_ISREG(status.st_mode)) {
        opened.failure = kindOf(status.st_mode);
        return opened;
    }
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    opened.file = std::move(file);
    opened.size = status.st_size;
    return opened;
}

QString displayName(const QByteArray& name) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(name);
    return utf8.hasError() ? codepage::fromAnsi(name) : text;
}

} // namespace regularfile
