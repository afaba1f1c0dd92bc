#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Every file and folder under a folder (hidden ones too), by path relative to
// it, with the bytes of each file ("<dir>" for a folder): two snapshots equal
// show that nothing under the folder changed.
QMap<QString, QByteArray> folderSnapshot(const QString &folder);
