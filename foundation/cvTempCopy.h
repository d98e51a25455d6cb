// Files written through a temporary copy renamed over them at the end, and the stale copies that
// killed runs leave behind.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

// Copies "<File><Marker><pid>" left by processes that were killed (their process is gone or a
// zombie) are removed. File is a system path.
void RemoveStaleTempCopiesMarked(const std::string& File, const std::string& Marker);
// Writes File through a temporary copy "<File>.tmp~<pid>" in its folder: Write fills the copy
// (false: failed), which is then renamed over File, so File is either as before or complete.
// Stale copies of killed runs are removed first; a failed write removes its copy. False on
// failure, with the reason in Error (when given). File is a system path.
bool WriteViaTempCopy(const std::string& File, const std::function<bool(const std::string&)>& Write,
                      std::string* Error = nullptr);
// Writes Size bytes of Data as File through WriteViaTempCopy: every byte written, the copy synced
// and closed without error before it is renamed over File. False with the reason in Error (when
// given). File is a system path.
bool WriteFileBytes(const std::string& File, const void* Data, size_t Size,
                    std::string* Error = nullptr);
