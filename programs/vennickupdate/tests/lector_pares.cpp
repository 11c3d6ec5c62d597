// Reads two files of a folder again and again, as a program starting during
// an update would, and tells which pair it saw:
//   lector_pares <folder> <file a> <file b> <old a> <old b> <new a> <new b>
// Both files are opened from one handle of the folder, so a pair read
// belongs to one tree. Prints "viejo" and "nuevo" the first time it sees
// each pair, and at the end (its standard input closed, or after 30 s)
// "viejo=N nuevo=N mezcla=N ausente=N sincarpeta=N".
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

bool leer(int carpeta, const char *nombre, std::string &texto)
{
    const int fd = ::openat(carpeta, nombre, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    texto.clear();
    char trozo[4096];
    for (;;) {
        const ssize_t leidos = ::read(fd, trozo, sizeof trozo);
        if (leidos <= 0) {
            ::close(fd);
            return leidos == 0;
        }
        texto.append(trozo, size_t(leidos));
    }
}

bool entradaCerrada()
{
    pollfd espera { 0, POLLIN, 0 };
    if (::poll(&espera, 1, 0) <= 0)
        return false;
    char c;
    return ::read(0, &c, 1) <= 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 8)
        return 2;
    const std::string viejoA = argv[4], viejoB = argv[5], nuevoA = argv[6], nuevoB = argv[7];
    long viejo = 0, nuevo = 0, mezcla = 0, ausente = 0, sinCarpeta = 0;
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string a, b;
    for (long vuelta = 0;; ++vuelta) {
        if (vuelta % 64 == 0 && (entradaCerrada() || std::chrono::steady_clock::now() > fin))
            break;
        const int carpeta = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (carpeta < 0) {
            ++sinCarpeta;
            continue;
        }
        const bool leidos = leer(carpeta, argv[2], a) && leer(carpeta, argv[3], b);
        ::close(carpeta);
        if (!leidos) {
            ++ausente;
        } else if (a == viejoA && b == viejoB) {
            if (viejo++ == 0) {
                std::puts("viejo");
                std::fflush(stdout);
            }
        } else if (a == nuevoA && b == nuevoB) {
            if (nuevo++ == 0) {
                std::puts("nuevo");
                std::fflush(stdout);
            }
        } else {
            ++mezcla;
        }
    }
    std::printf("viejo=%ld nuevo=%ld mezcla=%ld ausente=%ld sincarpeta=%ld\n", viejo, nuevo, mezcla, ausente,
                sinCarpeta);
    return 0;
}
