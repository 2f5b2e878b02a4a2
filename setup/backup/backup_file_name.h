#pragma once

#include <QString>

// Backup files of both engines carry this extension; the setup tool's
// dialogs offer them under this filter ("description|pattern").
inline const QString kBackupFileExtension = QStringLiteral(".vkb");
inline const QString kBackupFileFilter = QStringLiteral("数据库文件|*.vkb");

// The same filter as Qt's file dialogs spell it: "数据库文件 (*.vkb)".
QString BackupFileDialogFilter();

// A file name typed without an extension gets ".vkb"; one with an
// extension of its own keeps it. Only the last path element counts, so a
// dot in a folder name is not taken for an extension.
QString WithBackupExtension(const QString &fileName);
