#include "ReportDocument.h"

#include "SafeWrite.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr quint32 kMagic = 0x4e524550; // "NREP"
constexpr quint16 kVersion = 1;
constexpr int kPdfResolution = 1200;   // dots per inch of the PDF's drawing grid

} // namespace

QByteArray ReportDocument::pdf(const QString &title) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Nidora"));
        writer.setPageLayout(QPageLayout(QPageSize(m_paperSize, QPageSize::Millimeter), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        paintPages(writer, 0, pageCount() - 1);
    }
    return bytes;
}

QString ReportDocument::writePdf(const QString &fileName, const QString &title) const
{
    return SafeWrite::write(fileName, pdf(title));
}

void ReportDocument::print(QPagedPaintDevice &device, int fromPage, int toPage, int copies) const
{
    const int from = fromPage > 0 ? fromPage - 1 : 0;
    const int to = toPage > 0 ? qMin(toPage - 1, pageCount() - 1) : pageCount() - 1;
    if (from > to)
        return;
    paintPages(device, from, to, qMax(copies, 1));
}

void ReportDocument::paintPages(QPagedPaintDevice &device, int from, int to, int copies) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return;
    for (int copy = 0; copy < copies; ++copy) {
        for (int i = from; i <= to; ++i) {
            if (copy > 0 || i > from)
                device.newPage();
            m_pages.at(i).paint(painter);
        }
    }
    painter.end();
}

QByteArray ReportDocument::saved() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << m_paperSize << qint32(m_pages.size());
    for (const ReportPage &page : m_pages)
        out << page;
    return bytes;
}

QString ReportDocument::save(const QString &fileName) const
{
    return SafeWrite::write(fileName, saved());
}

bool ReportDocument::load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    if (magic != kMagic || version != kVersion)
        return false;

    QSizeF paper;
    qint32 count = 0;
    in >> paper >> count;
    if (in.status() != QDataStream::Ok || count < 0 || paper.isEmpty())
        return false;
    QVector<ReportPage> pages;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        ReportPage page;
        in >> page;
        pages.append(page);
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return false;
    m_paperSize = paper;
    m_pages = pages;
    return true;
}
