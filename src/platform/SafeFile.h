#pragma once

// Reading and writing a small file of the user's that may have been replaced
// by anything: a link, a FIFO, a device, a file of someone else's. Nothing
// here blocks on, writes to or replaces what is not a regular file.

class QByteArray;
class QFile;
class QString;

// Whether `path` is a regular file or a link to one.
bool IsRegularFile(const QString& path);

// Opens `path` for reading when it is a regular file or a link to one.
// Anything else is refused before it is opened, so a FIFO or a device is
// never touched and the call never waits.
bool OpenRegularFile(QFile& file, const QString& path);

// Makes `bytes` the whole content of the file `path`, written through to the
// disk; false when the file was left as it was or is in doubt.
// - No file: it is created. A dangling link is never followed.
// - A writable regular file: a copy is renamed over it where the copy can
//   have the same owner, group, mode and access list, so that a failed write
//   leaves the old file whole; otherwise (a folder that is not writable, a
//   file of another user, a file with several names) it is written in place.
// - A link to a writable regular file: the target is written in place; the
//   link stays a link.
// - A read-only file (no write bit, even for the superuser) and anything that
//   is not a regular file: left alone.
// When `backup` is given and the file holds bytes, those bytes are first kept
// under that name beside it, replacing an earlier backup; if they cannot be
// kept, nothing is written.
bool WriteFileSafely(const QString& path, const QByteArray& bytes, const QString& backup);
