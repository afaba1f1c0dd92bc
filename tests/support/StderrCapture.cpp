#include "StderrCapture.h"

#include <cstdio>
#include <unistd.h>

StderrCapture::StderrCapture()
{
    if (!m_file.open())
        return;
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    if (m_saved >= 0 && ::dup2(m_file.handle(), STDERR_FILENO) < 0) {
        ::close(m_saved);
        m_saved = -1;
    }
}

StderrCapture::~StderrCapture()
{
    restore();
}

QString StderrCapture::text()
{
    restore();
    return m_text;
}

void StderrCapture::restore()
{
    if (m_saved < 0)
        return;
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
    m_saved = -1;
    m_file.seek(0);
    const QByteArray said = m_file.readAll();
    m_text = QString::fromUtf8(said);
    std::fwrite(said.constData(), 1, size_t(said.size()), stderr);
    std::fflush(stderr);
}

bool saysErrorEscaped(const QString &stderrText)
{
    return stderrText.contains(QStringLiteral("an error escaped an event handler's guard"));
}
