/*
 * Gives each test process its own temporary folder, home and XDG folders, and reads and writes
 * whole files. It writes POSIX ACLs as raw extended attributes and reads /etc/passwd and
 * /etc/group directly, so these expectations do not pass through the code under test.
 * SystemAccounts makes and removes real accounts with the shadow tools, retrying while another
 * process holds their lock. run_as forks a child that becomes a given account, and sends back what
 * the work returned through a pipe.
 */
#include "testsupport.h"

#include "reservedports.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
    // mkdtemp replaces the XXXXXX in place, so tmpl holds the folder's real name from here on.
    std::string tmpl = std::string(base != nullptr && *base ? base : "/tmp") + "/qvtest.XXXXXX";
    // Aborting here stops the process from going on to write into the caller's own TMPDIR or home.
    if (::mkdtemp(tmpl.data()) == nullptr)
        std::abort();
    ::setenv("TMPDIR", tmpl.c_str(), 1);
    // The program's own files live in the user's folders: each test process has its own, as it
    // has its own TMPDIR, so that no test reads or writes a user's settings or another test's.
    // So do the caches of the libraries below it (Qt's, Mesa's shaders, fontconfig's), which
    // follow XDG_CACHE_HOME or HOME.
    for (const auto &[variable, folder] : {std::pair<const char *, const char *>{"XDG_CONFIG_HOME", "/config"},
                                           {"XDG_DATA_HOME", "/data"},
                                           {"XDG_CACHE_HOME", "/cache"},
                                           {"XDG_RUNTIME_DIR", "/runtime"},
                                           {"HOME", "/home"}}) {
        // Each folder is made 0700 inside the new one, and setenv overwrites any value the caller
        // had.
        const std::string path = tmpl + folder;
        if (::mkdir(path.c_str(), 0700) != 0)
            std::abort();
        ::setenv(variable, path.c_str(), 1);
    }
    return tmpl;
}

void cleanup_private_tmpdir(const std::string &dir)
{
    // Any value keeps the folder, even an empty one. The error_code overload makes a failed
    // removal silent instead of throwing.
    if (std::getenv("QV_KEEP_TMP") == nullptr) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

std::string temp_dir()
{
    const char *t = std::getenv("TMPDIR");
    // After setup_private_tmpdir this is the private folder; /tmp is used only when TMPDIR is
    // unset.
    return t != nullptr ? t : "/tmp";
}

std::string make_temp_subdir(const std::string &prefix)
{
    // With the prefix "lupdate" this gives something like "$TMPDIR/lupdate.k3f9Qa".
    std::string tmpl = temp_dir() + "/" + prefix + ".XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr)
        std::abort();
    return tmpl;
}

std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector; istreambuf_iterator copies every byte,
    // whitespace included.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    // trunc replaces any earlier content of the file.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

std::string binary_dir()
{
    // This resolves the /proc symlink of the running binary, so it works only on Linux.
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

namespace {

bool set_acl(const std::string &path, const char *attribute, const std::vector<AclEntry> &entries)
{
    // Little-endian: a version word (2), then tag, permissions and id of each entry.
    std::vector<uint8_t> bytes;
    auto put = [&bytes](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    // Two entries make 4 + 2 × 8 = 20 bytes. lsetxattr sets the attribute on a symlink itself, not
    // on its target.
    put(2, 4);
    for (const AclEntry &e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        // Only named user and group entries carry an id; the others carry all ones.
        put(e.tag == kAclUser || e.tag == kAclGroup ? e.id : 0xFFFFFFFFu, 4);
    }
    return ::lsetxattr(path.c_str(), attribute, bytes.data(), bytes.size(), 0) == 0;
}

// The lines of a colon-separated database file, split into their fields.
std::vector<std::vector<std::string>> database(const char *file)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        size_t at = 0;
        for (;;) {
            const size_t colon = line.find(':', at);
            // Empty fields are kept: "a::b" splits into "a", "", "b", and a line with no colon is
            // a single field.
            fields.push_back(line.substr(at, colon == std::string::npos ? std::string::npos : colon - at));
            if (colon == std::string::npos)
                break;
            at = colon + 1;
        }
        rows.push_back(fields);
    }
    return rows;
}

int run_tool(const std::vector<std::string> &args)
{
    // Returns -1 when fork fails or when the tool does not exit normally. A tool that cannot be
    // executed exits with 127.
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        const int devnull = ::open("/dev/null", O_WRONLY);
        // Only stdout is silenced, so the tools' error messages still reach the test log.
        if (devnull >= 0)
            ::dup2(devnull, 1);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // waitpid is retried after a signal interrupts it, so the status read is the child's own.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// useradd and groupadd wait for the password files' lock a while and give up with 10: another
// test process making its accounts at the same moment.
int run_admin_tool(const std::vector<std::string> &args)
{
    int rc = -1;
    // Up to 20 tries, 200 ms apart, which is about four seconds in all. Any code other than 10 is
    // returned at once.
    for (int tries = 0; tries < 20; ++tries) {
        rc = run_tool(args);
        if (rc != 10)
            break;
        ::usleep(200000);
    }
    return rc;
}

std::string fresh_name(const char *kind)
{
    static int counter = 0;
    // The pid keeps names from parallel test processes apart and the counter keeps names within
    // one process apart, e.g. "qvtu4711x0", then "qvtu4711x1".
    return std::string("qvt") + kind + std::to_string(::getpid()) + "x" + std::to_string(counter++);
}

} // namespace

bool set_access_acl(const std::string &path, const std::vector<AclEntry> &entries)
{
    return set_acl(path, "system.posix_acl_access", entries);
}

bool set_default_acl(const std::string &path, const std::vector<AclEntry> &entries)
{
    return set_acl(path, "system.posix_acl_default", entries);
}

bool group_is_private_to(uid_t uid, gid_t gid)
{
    std::string user;
    bool primary = false;
    // A single pass both finds the account and rejects the gid if any other account uses it as its
    // primary group.
    for (const auto &row : database("/etc/passwd")) {
        if (row.size() < 4)
            continue;
        if (std::stoul(row[2]) == uid) {
            user = row[0];
            primary = std::stoul(row[3]) == gid;
        } else if (std::stoul(row[3]) == gid) {
            return false; // another account's primary group too
        }
    }
    if (user.empty() || !primary)
        return false;
    // Only the first group line with this gid counts. It must bear the account's name and list no
    // member but the account itself, e.g. "qvtu1x0:x:1001:" or "qvtu1x0:x:1001:qvtu1x0", but not
    // "qvtu1x0:x:1001:other".
    for (const auto &row : database("/etc/group")) {
        if (row.size() < 4 || std::stoul(row[2]) != gid)
            continue;
        if (row[0] != user)
            return false;
        std::string members = row[3];
        size_t at = 0;
        while (at <= members.size() && !members.empty()) {
            const size_t comma = members.find(',', at);
            const std::string member = members.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            // An empty member between two commas is skipped rather than counted as another member.
            if (!member.empty() && member != user)
                return false;
            if (comma == std::string::npos)
                break;
            at = comma + 1;
        }
        return true;
    }
    return false;
}

SystemAccounts::~SystemAccounts()
{
    // The last made first: one may have another's group as its primary group.
    for (auto user = users_.rbegin(); user != users_.rend(); ++user)
        run_admin_tool({"userdel", *user});
    // Groups go only after every user, since a group made here can be a made user's primary group.
    for (const std::string &group : groups_)
        run_admin_tool({"groupdel", group});
}

bool SystemAccounts::add(std::string &name, uid_t &uid, gid_t &gid, const std::vector<std::string> &groups,
                         const std::string &primary)
{
    if (::geteuid() != 0) {
        why = "only root can make accounts";
        return false;
    }
    // name is set to the fresh name even when the account is not made, so why can name it.
    name = fresh_name("u");
    std::vector<std::string> args = {"useradd", "--no-create-home", "--shell", "/usr/sbin/nologin"};
    if (primary.empty())
        args.push_back("--user-group");
    else
        args.insert(args.end(), {"--no-user-group", "--gid", primary});
    if (!groups.empty()) {
        std::string list;
        for (const std::string &g : groups)
            list += (list.empty() ? "" : ",") + g;
        args.insert(args.end(), {"--groups", list});
    }
    args.push_back(name);
    const int rc = run_admin_tool(args);
    if (rc != 0) {
        why = "useradd " + name + " failed (" + std::to_string(rc) + ")";
        return false;
    }
    // The account is recorded before it is looked up, so the destructor removes it even if the
    // lookup below fails.
    users_.push_back(name);
    for (const auto &row : database("/etc/passwd"))
        if (row.size() >= 4 && row[0] == name) {
            uid = uid_t(std::stoul(row[2]));
            gid = gid_t(std::stoul(row[3]));
            return true;
        }
    why = "the account " + name + " is not in /etc/passwd";
    return false;
}

bool SystemAccounts::add_group(std::string &name, gid_t &gid)
{
    name = fresh_name("g");
    const int rc = run_admin_tool({"groupadd", name});
    if (rc != 0) {
        why = "groupadd " + name + " failed (" + std::to_string(rc) + ")";
        return false;
    }
    // The group is recorded before its gid is read from the third field of its /etc/group line.
    groups_.push_back(name);
    for (const auto &row : database("/etc/group"))
        if (row.size() >= 3 && row[0] == name) {
            gid = gid_t(std::stoul(row[2]));
            return true;
        }
    return false;
}

bool SystemAccounts::join(const std::string &name, const std::string &group)
{
    // --append adds the group and keeps the account's other supplementary groups.
    const int rc = run_admin_tool({"usermod", "--append", "--groups", group, name});
    if (rc != 0)
        why = "usermod " + name + " failed (" + std::to_string(rc) + ")";
    return rc == 0;
}

bool SystemAccounts::leave(const std::string &name, const std::string &group)
{
    const int rc = run_admin_tool({"gpasswd", "--delete", name, group});
    if (rc != 0)
        why = "gpasswd " + name + " failed (" + std::to_string(rc) + ")";
    return rc == 0;
}

std::string run_as(uid_t uid, gid_t gid, const std::vector<gid_t> &groups, const std::function<std::string()> &work)
{
    int out[2];
    if (::pipe(out) != 0)
        return "<failed>";
    const pid_t child = ::fork();
    if (child < 0)
        return "<failed>";
    if (child == 0) {
        ::close(out[0]);
        // setgroups and setresgid still need the parent's privileges, so they come before
        // setresuid gives them up. A failure exits with 3, which the parent reports as "<failed>".
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(gid, gid, gid) != 0
            || ::setresuid(uid, uid, uid) != 0)
            ::_exit(3);
        const std::string said = work();
        size_t done = 0;
        // A loop is needed because write may take only part of the text.
        while (done < said.size()) {
            const ssize_t n = ::write(out[1], said.data() + done, said.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    std::string said;
    char buf[512];
    ssize_t n;
    // Reading continues past signal interruptions and stops at end of file or at any other error.
    while ((n = ::read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            said.append(buf, size_t(n));
    ::close(out[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // What the child wrote is thrown away unless it exited with 0, so a failed setup never returns
    // partial text.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : std::string("<failed>");
}

int free_udp_port(const char *ip)
{
    return reserve_udp_port(ip);
}

} // namespace testsupport
