#pragma once
// The file a name finally names when it is a link (to a link ...): the chain is followed as
// the system follows it, each link's text taken from the folder the link really lies in
// (after every link of that folder's own path), so that "sub/../x" leads where the system's
// open would lead, not where a textual folding of ".." would.
#include <QString>

// Follows the links from `path`: 0 with the path of the file (or missing name) at the end of
// the chain in `end` (`path` itself when it is no link), or the system's error number (ELOOP
// for a chain of more than 40 links, as the system counts, or a folder that cannot be
// resolved).
int FollowLinkChain(const QString& path, QString& end);

// The folder that holds `path` as the system reads it: the text before the last '/' (after the
// current folder for a relative path), never folded, so that a ".." behind a linked folder
// leads where the system's open leads ("base/alias/../x" lies in the folder above the one
// "alias" names, not in "base").
QString SystemFolderOf(const QString& path);
