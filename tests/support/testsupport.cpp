#include "testsupport.h"

#include "reservedports.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace testsupport {

std::string setup_private_tmpdir()
{
    const char *base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base != nullptr && *base ? base : "/tmp") + "/qvtest.XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr)
        std::abort();
    ::setenv("TMPDIR", tmpl.c_str(), 1);
    // The program's own files live in the user's folders: each test process has its own, as it
    // has its own TMPDIR, so that no test reads or writes a user's settings or another test's.
    for (const auto &[variable, folder] : {std::pair<const char *, const char *>{"XDG_CONFIG_HOME", "/config"},
                                           {"XDG_DATA_HOME", "/data"},
                                           {"XDG_RUNTIME_DIR", "/runtime"}}) {
        const std::string path = tmpl + folder;
        if (::mkdir(path.c_str(), 0700) != 0)
            std::abort();
        ::setenv(variable, path.c_str(), 1);
    }
    return tmpl;
}

void cleanup_private_tmpdir(const std::string &dir)
{
    if (std::getenv("QV_KEEP_TMP") == nullptr) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

std::string temp_dir()
{
    const char *t = std::getenv("TMPDIR");
    return t != nullptr ? t : "/tmp";
}

std::string make_temp_subdir(const std::string &prefix)
{
    std::string tmpl = temp_dir() + "/" + prefix + ".XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr)
        std::abort();
    return tmpl;
}

std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

std::string binary_dir()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

bool set_access_acl(const std::string &path, const std::vector<AclEntry> &entries)
{
    // Little-endian: a version word (2), then tag, permissions and id of each entry.
    std::vector<uint8_t> bytes;
    auto put = [&bytes](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    put(2, 4);
    for (const AclEntry &e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.tag == kAclUser || e.tag == kAclGroup ? e.id : 0xFFFFFFFFu, 4);
    }
    return ::lsetxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size(), 0) == 0;
}

int free_udp_port(const char *ip)
{
    return reserve_udp_port(ip);
}

} // namespace testsupport
