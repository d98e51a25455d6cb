// Files written through a temporary copy renamed over them at the end, and the stale copies that
// killed runs leave behind.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

// Copies "<File><Marker><pid>" left by processes that were killed (their process is gone or a
// zombie) are removed. File is a system path.
void RemoveStaleTempCopiesMarked(const std::string& File, const std::string& Marker);
// Every rewrite of a file goes one way: the new bytes are written to a temporary copy beside the
// file written and renamed over it, so that the file is either as before or whole. The file
// written is the target of File's symbolic links (the links stay links); the new file keeps the
// old one's mode (and owner); a file that takes no writes (no write permission for anyone, or
// refused by the system) is refused, the superuser's writes too. Paths here are system paths.

// The file a write of File replaces: File itself, or the file its symbolic links lead to.
std::string WriteTargetOf(const std::string& File);
// The temporary copy of a write of File: "<target>.tmp~<pid>" beside the file written.
std::string TempCopyOf(const std::string& File);
// Why File may not be rewritten (the system's text for a refused permission); empty when it may.
std::string WriteRefusal(const std::string& File);
// Puts the finished copy in the place of File's target with the target's mode and owner; false
// with the reason in Error (the copy is removed then, and a file that takes no writes is left).
bool PutCopyInPlace(const std::string& Copy, const std::string& File, std::string* Error);

// Writes File through its temporary copy (TempCopyOf): Write fills the copy (false: failed),
// which then takes File's place (PutCopyInPlace). A file that takes no writes is refused before
// Write runs; stale copies of killed runs are removed first; a failed write removes its copy.
// False on failure, with the reason in Error (when given): the cause, never the copy's name.
bool WriteViaTempCopy(const std::string& File, const std::function<bool(const std::string&)>& Write,
                      std::string* Error = nullptr);
// Writes Size bytes of Data as File through WriteViaTempCopy: every byte written, the copy synced
// and closed without error before it is renamed over File. False with the reason in Error (when
// given). File is a system path.
bool WriteFileBytes(const std::string& File, const void* Data, size_t Size,
                    std::string* Error = nullptr);
