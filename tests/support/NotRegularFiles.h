// Test support: things that are not regular files, named like tracks, in a test's folder: a
// FIFO without a writer (opening it for reading blocks until a writer comes), a folder, a link
// to a device that reads without end, and a UNIX socket. A player must refuse each at once.
#pragma once

#include "TempFolder.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

struct NotRegularFile {
    std::string kind;
    std::string path;
};

// Makes the four in `folder`, each named "<kind><extension>". The socket stays bound while
// the returned object lives.
class NotRegularFiles {
  public:
    NotRegularFiles(const TempFolder& folder, const std::string& extension) {
        const std::string fifo = folder / ("fifo" + extension);
        const std::string dir = folder / ("folder" + extension);
        const std::string device = folder / ("device" + extension);
        const std::string socket = folder / ("socket" + extension);
        if (mkfifo(fifo.c_str(), 0600) != 0 || mkdir(dir.c_str(), 0700) != 0 ||
            symlink("/dev/zero", device.c_str()) != 0)
            throw std::runtime_error("cannot make the special files");
        m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (m_socket < 0 || socket.size() >= sizeof addr.sun_path)
            throw std::runtime_error("cannot make the socket");
        std::memcpy(addr.sun_path, socket.c_str(), socket.size() + 1);
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("cannot bind the socket");
        m_files = {{"FIFO", fifo}, {"folder", dir}, {"device", device}, {"socket", socket}};
    }
    ~NotRegularFiles() {
        if (m_socket >= 0)
            close(m_socket);
    }
    NotRegularFiles(const NotRegularFiles&) = delete;
    NotRegularFiles& operator=(const NotRegularFiles&) = delete;

    const std::vector<NotRegularFile>& All() const { return m_files; }

  private:
    int m_socket = -1;
    std::vector<NotRegularFile> m_files;
};

} // namespace testsupport
