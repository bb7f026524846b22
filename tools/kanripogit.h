// Reading the editions of a Kanseki Repository text from its Git repository (libgit2):
// each edition is a branch, read from the repository's objects without a checkout.
#pragma once

#include <cstdint>

#include "builder/kanriposource.h"

namespace vyn {

// Access to the branches of the Git repository that a text folder is: a clone (the
// repository in folder/.git, or where a .git file points) or a bare repository.
//
// open(folder, edition): the tree of branch edition's commit. The local branch
// refs/heads/EDITION is taken first, then the remote-tracking branch
// refs/remotes/origin/EDITION (a fresh clone has only its default branch local).
// The tree lists the blobs at its top (modes 100644 and 100755; links, submodules and
// folders are left out) and reads one of them whole; a blob larger than maxFileBytes
// is refused before it is loaded ("larger than 256 MiB"). Reasons: "not a Git
// repository", "no branch WYG (branches: master, SBCK)", "damaged repository: ...".
//
// list(folder): the branch names, local and of origin, each once and without
// origin/HEAD: the default branch (the one HEAD names) first, the others in byte
// order of their names.
//
// A repository holding anything but folders and regular files (a FIFO or a device
// where libgit2 would open a file) is refused as damaged before libgit2 reads it.
// libgit2 is started on the first call and shut down at exit; the user's and the
// system's Git configuration is not read. The functions may be called from several
// threads; a tree they return is used by one thread at a time.
EditionAccess GitEditionAccess(std::uint64_t maxFileBytes = kMaxTextFileBytes);

}  // namespace vyn
