/*
 * Mirrors a flat JSON object in memory to one file. The constructor loads the file once, the
 * getters read memory only, and each setter changes the object and then rewrites the whole file. A
 * failed write keeps the new value in memory, so the next save that succeeds carries it too.
 */
#include "services/core/services_store.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/damaged_files.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text: if 60 of 100 bytes go out, the next turn offers
        // the 40 left from offset 60.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            // A signal came before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Write to a sibling, flush it to the disk, then rename over the old file and sync the folder,
// so the name always points at a complete file.
bool writeAtomically(const std::string& path, const std::string& text, std::string& error) {
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // errno is read before close can change it.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    if (!ok) error = std::strerror(errno);
    ::close(fd);
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself durable. Failure here is not reported, as the new
    // file already has its name.
    int dir = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
} // namespace

ServicesStore::ServicesStore(const std::string& dataDir) {
    if (dataDir.empty()) {
        sd::Log::warn("services: no data folder; the services' own store lives in memory only");
        return;
    }
    m_path = (fs::path(dataDir) / kFileName).string();
    load();
}

void ServicesStore::load() {
    std::error_code ec;
    if (!fs::exists(m_path, ec)) return;
    std::ifstream in(m_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The store is flat; a deep nesting would overflow the stack when it is written back.
    bool tooDeep = false;
    nlohmann::json parsed = nlohmann::json::parse(
        text.str(),
        [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            // The callback can drop values but not stop the parser, so the flag stays set and
            // everything after it is dropped too.
            if (depth > kMaxDepth) tooDeep = true;
            return !tooDeep; // nothing below the bound is kept
        },
        false);
    // With exceptions off, bad syntax comes back as a discarded value. A valid file holding an
    // array or a number is refused as well, since lookups by key need an object.
    if (!tooDeep && !parsed.is_discarded() && parsed.is_object()) {
        m_values = std::move(parsed);
        return;
    }
    std::string error, aside = sd::DamagedFiles::setAside(m_path, {}, error);
    sd::Log::warn("services: the store " + m_path + " is damaged" +
                  (tooDeep ? " (nested deeper than " + std::to_string(kMaxDepth) + " levels)" : std::string()) +
                  "; starting from empty" +
                  (aside.empty() ? " (could not move it aside: " + error + ")" : ", the old file is now " + aside));
}

int64_t ServicesStore::getInt(const std::string& key, int64_t def) const {
    auto it = m_values.find(key);
    // A value of another type counts as missing: a stored "7" or 7.0 gives def.
    return it != m_values.end() && it->is_number_integer() ? it->get<int64_t>() : def;
}

std::string ServicesStore::getString(const std::string& key, const std::string& def) const {
    auto it = m_values.find(key);
    return it != m_values.end() && it->is_string() ? it->get<std::string>() : def;
}

void ServicesStore::setInt(const std::string& key, int64_t value) {
    m_values[key] = value;
    save();
}

void ServicesStore::setString(const std::string& key, const std::string& value) {
    m_values[key] = value;
    save();
}

void ServicesStore::save() {
    if (m_path.empty()) return;
    std::string error;
    if (writeAtomically(m_path, m_values.dump(2) + "\n", error)) {
        // A success arms the error line again for the next run of failures.
        m_writeFailed = false;
        return;
    }
    // One line per run of failures, not one per write.
    if (!m_writeFailed) sd::Log::error("services: cannot write the store " + m_path + ": " + error);
    m_writeFailed = true;
}
