/*
 * Fits backup file names and the filter to the file dialogs, working on the text alone without
 * looking at the disk.
 */
#include "setup/backup/backup_file_name.h"

#include <QFileInfo>

QString BackupFileDialogFilter()
{
    const qsizetype bar = kBackupFileFilter.indexOf(QLatin1Char('|'));
    return QStringLiteral("%1 (%2)").arg(kBackupFileFilter.left(bar), kBackupFileFilter.mid(bar + 1));
}

QString WithBackupExtension(const QString &fileName)
{
    if (fileName.isEmpty() || fileName.endsWith(QLatin1Char('/')))
        return fileName;
    const QString name = QFileInfo(fileName).fileName();
    // ".vkb" alone, or a trailing dot, has no extension to keep.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.b" has its dot at 1 of 3 characters and is kept; ".vkb" has it at 0 and becomes
    // ".vkb.vkb".
    if (dot > 0 && dot < name.size() - 1)
        return fileName;
    if (name.endsWith(QLatin1Char('.')))
        return fileName.chopped(1) + kBackupFileExtension;
    return fileName + kBackupFileExtension;
}
