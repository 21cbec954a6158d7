// The office set-up's work in the data folder, run by root from sumvera-office-setup:
//   sumvera-office-folders DATA_FOLDER GROUP DEMO_FOLDER
// gives the data folder and its folders config, FormPrint, Picture and Picture/Chq to the group
// (set-group-id, 2770; FormPrint, Picture and Picture/Chq also sticky, 3770, so that each file
// there is its maker's alone to remove or rename) and puts the demo's print templates and
// cheque layouts there where a name is free, each the group's to read and change (0660).
//
// The accounts of the group may write in these folders, so root never follows a name there:
// each folder is opened from the folder holding it without following a link and checked on
// what was opened (a real folder, root's own) before its group and rights are set through
// that descriptor; a file is created only where its name is free, never through a link, and
// given its group and rights through its descriptor. A link, or a folder of another account,
// where a folder is expected is refused and left as it is with what it names; the rest of the
// set-up goes on and the run ends with 1. What it tells, it tells in Thai, as the programs'
// own hint to run the set-up is; a system's reason for a failure follows in its own words.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* g_me = "sumvera-office-setup";
bool g_refused = false;

void refuse(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "%s: %s %s: ปล่อยไว้ตามเดิม\n", g_me, path.c_str(), why.c_str());
    g_refused = true;
}

void fail(const std::string& path, const char* what) {
    std::fprintf(stderr, "%s: %s: %s: %s\n", g_me, path.c_str(), what, std::strerror(errno));
    g_refused = true;
}

std::string ownerName(uid_t uid) {
    const struct passwd* p = ::getpwuid(uid);
    return p ? p->pw_name : std::to_string(uid);
}

// A descriptor closed with its holder.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The folder `name` of the folder `parent` (made when missing), opened without following a
// link and checked to be root's real folder, with the group and rights set through it; an
// invalid descriptor when refused.
Fd shareFolder(int parent, const std::string& name, const std::string& path, gid_t group, mode_t mode) {
    if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
        fail(path, "สร้างโฟลเดอร์ไม่ได้");
        return Fd();
    }
    Fd fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ELOOP || errno == ENOTDIR) {
            struct stat st {};
            const bool link = ::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
            refuse(path, link ? "เป็นลิงก์ (symbolic link) ไม่ใช่โฟลเดอร์ (ลบออกแล้วเรียกการตั้งค่าอีกครั้ง)"
                              : "ไม่ใช่โฟลเดอร์ (ลบออกแล้วเรียกการตั้งค่าอีกครั้ง)");
        } else {
            fail(path, "เปิดโฟลเดอร์ไม่ได้");
        }
        return Fd();
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        fail(path, "อ่านโฟลเดอร์ไม่ได้");
        return Fd();
    }
    if (st.st_uid != ::geteuid()) {
        refuse(path, "เป็นโฟลเดอร์ของ " + ownerName(st.st_uid) + " ไม่ใช่ของ " + ownerName(::geteuid()) + " (chown " +
                         ownerName(::geteuid()) + " ให้ หรือลบออก แล้วเรียกการตั้งค่าอีกครั้ง)");
        return Fd();
    }
    if (::fchown(fd.get(), uid_t(-1), group) != 0 || ::fchmod(fd.get(), mode) != 0) {
        fail(path, "มอบโฟลเดอร์ให้กลุ่มไม่ได้");
        return Fd();
    }
    return fd;
}

// Removes the file this run made under the name, unless the name now holds another.
void removeMade(int folder, const std::string& name, int made) {
    struct stat mine {};
    struct stat there {};
    if (::fstat(made, &mine) == 0 && ::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        mine.st_dev == there.st_dev && mine.st_ino == there.st_ino)
        ::unlinkat(folder, name.c_str(), 0);
}

// Copies the demo's file into the folder under the same name, unless the name is taken
// (a file the office has changed, or anything else there, is left as it is).
void shareFile(const std::string& source, int folder, const std::string& name, const std::string& path, gid_t group) {
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) {
        fail(source, "อ่านแฟ้มไม่ได้");
        return;
    }
    Fd out(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid()) {
        if (errno != EEXIST) fail(path, "สร้างแฟ้มไม่ได้");
        return;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            fail(source, "อ่านแฟ้มไม่ได้");
            removeMade(folder, name, out.get());
            return;
        }
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out.get(), buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) {
                fail(path, "เขียนแฟ้มไม่ได้");
                removeMade(folder, name, out.get());
                return;
            }
            done += put;
        }
    }
    if (::fchown(out.get(), uid_t(-1), group) != 0 || ::fchmod(out.get(), 0660) != 0) fail(path, "มอบแฟ้มให้กลุ่มไม่ได้");
}

// Every file of the demo's folder, shared into the folder.
void shareFiles(const std::string& demo, int folder, const std::string& path, gid_t group) {
    DIR* dir = ::opendir(demo.c_str());
    if (!dir) {
        fail(demo, "อ่านโฟลเดอร์ไม่ได้");
        return;
    }
    std::vector<std::string> names;
    while (const struct dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        struct stat st {};
        if (::stat((demo + '/' + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) shareFile(demo + '/' + name, folder, name, path + '/' + name, group);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || argv[1][0] != '/') {
        std::fprintf(stderr, "วิธีใช้: %s /DATA_FOLDER GROUP DEMO_FOLDER\n", g_me);
        return 2;
    }
    const std::string data = argv[1];
    const std::string demo = argv[3];
    const struct group* g = ::getgrnam(argv[2]);
    if (!g) {
        std::fprintf(stderr, "%s: ไม่พบกลุ่ม %s (groupadd %s)\n", g_me, argv[2], argv[2]);
        return 1;
    }
    const gid_t group = g->gr_gid;
    ::umask(077);

    // The folder holding the data folder is the administrator's choice, and is followed.
    std::string root = data;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    const std::string::size_type slash = root.rfind('/');
    const std::string name = root.substr(slash + 1);
    const std::string holder = slash == 0 ? "/" : root.substr(0, slash);
    if (name.empty() || name == "." || name == "..") {
        std::fprintf(stderr, "%s: %s ไม่ได้ระบุโฟลเดอร์\n", g_me, data.c_str());
        return 2;
    }
    Fd top(::open(holder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top.valid()) {
        fail(holder, "เปิดโฟลเดอร์ไม่ได้");
        return 1;
    }
    // The print templates and the pictures are each their maker's to remove or rename (the
    // program changes a template in place, and only reads the pictures); the company list of
    // config/ is replaced by whichever account changes it.
    const mode_t shared = S_ISGID | 0770;
    const mode_t ownersNames = shared | S_ISVTX;
    const Fd folder = shareFolder(top.get(), name, root, group, shared);
    if (!folder.valid()) return 1;
    if (const Fd config = shareFolder(folder.get(), "config", root + "/config", group, shared); config.valid())
        shareFile(demo + "/config/printchq.ini", config.get(), "printchq.ini", root + "/config/printchq.ini", group);
    if (const Fd forms = shareFolder(folder.get(), "FormPrint", root + "/FormPrint", group, ownersNames); forms.valid())
        shareFiles(demo + "/FormPrint", forms.get(), root + "/FormPrint", group);
    if (const Fd pictures = shareFolder(folder.get(), "Picture", root + "/Picture", group, ownersNames);
        pictures.valid()) {
        if (const Fd cheques = shareFolder(pictures.get(), "Chq", root + "/Picture/Chq", group, ownersNames);
            cheques.valid())
            shareFiles(demo + "/Picture/Chq", cheques.get(), root + "/Picture/Chq", group);
    }
    return g_refused ? 1 : 0;
}
