// A file the program is making that is not yet where it belongs: a
// temporary before its rename, a kept copy before it is whole. It is made new
// (O_EXCL: never one that is there, nor through a link) in a folder held
// open, and marked for a second stop signal, which removes it. It undoes
// itself: unless `keep` is called once it is where it belongs, it is removed
// again when it goes out of scope.
#pragma once
#include <sys/types.h>

#include <string>

#include "platform/files/descriptor.h"

struct UnfinishedFile {
    int folder = -1;   // held open by the caller for as long as this lives
    std::string name;  // empty: nothing was made
    Descriptor file;
    int mark = -1;  // its slot among the second signal's marks

    UnfinishedFile() = default;
    UnfinishedFile(UnfinishedFile&& other) noexcept;
    UnfinishedFile& operator=(UnfinishedFile&&) = delete;
    ~UnfinishedFile() { undo(); }
    bool made() const { return !name.empty(); }
    // It is where it belongs (renamed over its target, or whole): it stays.
    void keep();

private:
    void undo();
};

// Makes `name` in `folder` with `access` (O_WRONLY or O_RDWR) and `mode`
// (less the umask), marked with the stop signals held from the making on,
// so that a second signal always finds it. Not made (errno set) on failure.
UnfinishedFile make_unfinished_file_in(int folder, const std::string& name, int access, mode_t mode);
// A temporary in `folder` for the file `output_name` (write_whole_file_in's
// own), locked for as long as it is open so that no other process takes it
// for a leftover; where it cannot be locked, none is left (errno the
// lock's). Its name has a form no person would give a file: hidden, the
// output's name, ".quillmarsh-", the process id, "-" and twelve letters or
// digits (".r.json.quillmarsh-4242-Ab3dEf9hIjKl"), or the same without the
// output's name where that is too long for the folder.
UnfinishedFile make_temporary_in(int folder, const std::string& output_name, mode_t mode);

// Removes the temporaries of `name` in `folder` that a process killed
// between writing and renaming left behind; one a live write holds is kept,
// and only names of exactly the temporaries' form go.
void remove_stale_temporaries_in(int folder, const std::string& name);
// As above, for one of the program's own files (the settings, the store's
// statistics): in the application-data folder, the temporaries of the form
// earlier versions made go too (the file's name, ".tmp-" and six letters or
// digits: "Settings.txt.tmp-a1B2c3"). Never in a folder a user names, where
// such a name may be a file of theirs.
void remove_stale_own_temporaries(const std::string& path);
