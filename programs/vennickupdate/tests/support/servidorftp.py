#!/usr/bin/env python3
"""The tests' FTP server: one account on 127.0.0.1, on a free port.

Started by the tests' launcher (servidorftp.h). Once it listens it prints
one line "PUERTO <n>" on standard output and nothing more there; its log
goes to standard error. The account's password is the first line of
standard input; the server ends as soon as standard input reaches its end
(the test closed it or ended) and after --segundos in any case.

Explicit FTPS by default (AUTH TLS, then PBSZ 0 and PROT P, both required),
plain FTP with --sin-tls. The other options make the faults that the
client has to survive: --cortar, --rechazar-stor, --sin-mlsd.
"""

import argparse
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

PERMISOS = "elradfmwMT"
log = logging.getLogger("servidorftp")


def argumentos():
    p = argparse.ArgumentParser(description="FTP server for the updater's tests")
    p.add_argument("--carpeta", required=True, help="the account's home folder")
    p.add_argument("--usuario", default="vennickupdate")
    p.add_argument("--segundos", type=float, default=120.0, help="ends by itself after this time")
    p.add_argument("--certificado", help="PEM with the certificate and its key (explicit FTPS)")
    p.add_argument("--sin-tls", action="store_true", help="plain FTP: AUTH is an unknown command")
    p.add_argument("--cortar", type=int, help="every RETR sends at most this many bytes and fails")
    p.add_argument("--rechazar-stor", action="store_true", help="STOR, APPE and STOU get 553")
    p.add_argument("--sin-mlsd", action="store_true", help="neither MLST nor MLSD exist")
    p.add_argument("--registro", help="file to which every command line received is appended")
    a = p.parse_args()
    if a.sin_tls == bool(a.certificado):
        p.error("give exactly one of --certificado and --sin-tls")
    if a.cortar is not None and a.cortar < 0:
        p.error("--cortar must not be negative")
    if a.segundos <= 0:
        p.error("--segundos must be positive")
    return a


def leer_contrasena():
    """The first line of standard input, without its line end; None when
    the input ends before a whole line or is not UTF-8."""
    linea = sys.stdin.buffer.readline()
    if not linea.endswith(b"\n"):
        return None
    try:
        return linea.rstrip(b"\r\n").decode("utf-8")
    except UnicodeDecodeError:
        return None


def vigilar_entrada():
    """Ends the process when standard input ends."""
    while True:
        try:
            datos = sys.stdin.buffer.read1(4096)
        except (OSError, ValueError):
            datos = b""
        if not datos:
            log.info("standard input closed: ending")
            logging.shutdown()
            os._exit(0)


def plazo_cumplido(segundos):
    log.info("%s seconds passed: ending", segundos)
    logging.shutdown()
    os._exit(0)


class Registro:
    """The command lines received, one a line, the password never."""

    def __init__(self, ruta):
        self._f = open(ruta, "a", encoding="utf-8", errors="replace") if ruta else None

    def escribir(self, linea):
        if self._f is None:
            return
        # Any line whose command could be PASS loses its argument, however
        # the client spelt or spaced it.
        if linea[:4].upper() == "PASS":
            linea = linea[:4] + (" ****" if len(linea) > 4 else "")
        # One received line stays one line of the file.
        linea = linea.replace("\r", "\\r").replace("\n", "\\n")
        self._f.write(linea + "\n")
        self._f.flush()


def crear_manejador(a, autorizador, registro):
    if a.sin_tls:
        base, base_datos = FTPHandler, DTPHandler
    else:
        from OpenSSL import SSL
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        base, base_datos = TLS_FTPHandler, TLS_DTPHandler
    cortar = a.cortar
    informar = logging.getLogger("pyftpdlib").info

    class Datos(base_datos):
        timeout = 60

        def _enviando_fichero(self):
            # RETR is the one transfer out that carries a file (LIST and
            # MLSD send a producer of their own).
            return cortar is not None and self.file_obj is not None and not self.receive

        def _cortar(self):
            self._resp = ("426 Connection closed; transfer aborted.", informar)
            # No TLS close_notify: the connection just ends.
            self._error = True
            self.close()

        def readable(self):
            # A data connection that waits for its command is closed when it
            # reads, but the client's TLS handshake comes before the command.
            if getattr(self, "_ssl_accepting", False):
                return True
            return super().readable()

        def send(self, data):
            if not self._enviando_fichero():
                return super().send(data)
            quedan = cortar - self.tot_bytes_sent
            if quedan <= 0:
                self._cortar()
                return 0
            return super().send(data[:quedan])

        def handle_close(self):
            # A file shorter than the cut still ends in a failure.
            if self._enviando_fichero() and not self._closed:
                self._cortar()
            else:
                super().handle_close()

    ordenes = dict(base.proto_cmds)
    if a.sin_mlsd:
        del ordenes["MLST"]
        del ordenes["MLSD"]

    class Ordenes(base):
        timeout = 60
        banner = "Test FTP server ready."
        max_login_attempts = 3
        # A wrong password is answered soon: the tests wait for it.
        auth_failed_timeout = 0.2
        permit_foreign_addresses = False
        permit_privileged_ports = False
        masquerade_address = None
        passive_ports = None
        # Every transfer out goes through send(), where the cut is made.
        use_sendfile = False
        dtp_handler = Datos
        proto_cmds = ordenes

        def pre_process_command(self, line, cmd, arg):
            registro.escribir(line)
            super().pre_process_command(line, cmd, arg)

        if a.rechazar_stor:

            def _rechazar(self, *args, **kwargs):
                self._restart_position = 0
                self.respond("553 Not allowed.")

            ftp_STOR = ftp_APPE = ftp_STOU = _rechazar

    Ordenes.authorizer = autorizador
    if not a.sin_tls:
        Ordenes.certfile = a.certificado
        Ordenes.keyfile = a.certificado
        Ordenes.tls_control_required = True
        Ordenes.tls_data_required = True
        opciones = SSL.OP_NO_SSLv2 | SSL.OP_NO_SSLv3 | SSL.OP_NO_TLSv1 | SSL.OP_NO_TLSv1_1
        if hasattr(SSL, "OP_NO_COMPRESSION"):
            opciones |= SSL.OP_NO_COMPRESSION
        Ordenes.ssl_options = opciones
        Ordenes.ssl_context = None
    return Ordenes


def main():
    logging.basicConfig(stream=sys.stderr, level=logging.INFO,
                        format="%(asctime)s %(name)s %(levelname)s %(message)s")
    a = argumentos()
    contrasena = leer_contrasena()
    if contrasena is None:
        log.error("no password line on standard input")
        return 2
    carpeta = os.path.abspath(a.carpeta)
    if not os.path.isdir(carpeta):
        log.error("the home folder %r does not exist", carpeta)
        return 2

    threading.Thread(target=vigilar_entrada, name="entrada", daemon=True).start()
    plazo = threading.Timer(a.segundos, plazo_cumplido, args=(a.segundos,))
    plazo.daemon = True
    plazo.start()

    autorizador = DummyAuthorizer()
    autorizador.add_user(a.usuario, contrasena, carpeta, perm=PERMISOS)
    registro = Registro(a.registro)
    manejador = crear_manejador(a, autorizador, registro)

    class Servidor(FTPServer):
        max_cons = 20
        max_cons_per_ip = 0

    try:
        servidor = Servidor(("127.0.0.1", 0), manejador)
    except Exception as e:  # a bad certificate file, no socket
        log.error("the server could not start: %s", e)
        return 1

    sys.stdout.write("PUERTO %d\n" % servidor.address[1])
    sys.stdout.flush()
    # Nothing else reaches standard output, which nobody reads any more.
    os.dup2(sys.stderr.fileno(), sys.stdout.fileno())
    sys.stdout = sys.stderr

    servidor.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
