#!/usr/bin/python3
# The FTP server the machine tests and the send benchmark talk to: a real server on 127.0.0.1 on
# a port the system chooses, serving one folder to one user. It prints its port on standard
# output, reads the user's password from the first line of standard input (so that no password
# stands on a command line), logs every login and command to a file the tests read, and plays,
# when asked, the faults a control shows: it cannot rename, it drops the connection in the middle
# of an upload, it changes a program right after receiving it, it stops answering, it speaks TLS.
import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--no-rename", action="store_true",
                        help="answer RNFR and RNTO with 502, as a control that cannot rename")
    parser.add_argument("--drop-after", type=int, default=-1,
                        help="close both connections once an upload has received this many bytes")
    parser.add_argument("--stall-after", type=int, default=-1,
                        help="stop reading an upload once it has received this many bytes, "
                             "keeping both connections open")
    parser.add_argument("--change-after-upload", action="store_true",
                        help="change the first byte of every file as soon as it is received")
    parser.add_argument("--silent-from", default="",
                        help="after login, answer nothing from this command on (* for any)")
    parser.add_argument("--every-time", action="store_true",
                        help="drop or fall silent each time, not only the first")
    parser.add_argument("--cert", default="", help="certificate and key file: FTPS, TLS required")
    return parser.parse_args()


def main():
    arguments = parse_arguments()
    password = sys.stdin.readline().rstrip("\n")
    log = open(arguments.log, "a", buffering=1)
    # One fault for the whole server unless --every-time: a test then sees the next connection
    # (or the next upload) go through, as after a control that came back.
    fault_state = {"spent": False}

    def fault_due():
        if arguments.every_time:
            return True
        if fault_state["spent"]:
            return False
        fault_state["spent"] = True
        return True

    transfer_base = TLS_DTPHandler if arguments.cert else DTPHandler

    class Transfer(transfer_base):
        def readable(self):
            # A client may open the data connection, and start its TLS handshake on it, before
            # it sends the command that uses it: the handshake is read then, where the plain
            # handler would close a connection that has nothing to do yet.
            if getattr(self, "_ssl_accepting", False):
                return True
            return transfer_base.readable(self)

        # The plain handler reads through handle_read_event (an alias of its handle_read), the
        # TLS one through its own: both end here.
        def handle_read_event(self):
            transfer_base.handle_read_event(self)
            if (arguments.drop_after >= 0 and self.receive and not self._closed
                    and self.tot_bytes_received >= arguments.drop_after
                    and fault_due()):
                log.write("DROP %d\n" % self.tot_bytes_received)
                self.file_obj.flush()
                self.cmd_channel.close()
                self.close()
            elif (arguments.stall_after >= 0 and self.receive and not self._closed
                    and self.tot_bytes_received >= arguments.stall_after
                    and fault_due()):
                log.write("STALL %d\n" % self.tot_bytes_received)
                # Out of the loop: nothing more is read, the client's bytes pile up unread.
                self.del_channel()

    base = TLS_FTPHandler if arguments.cert else FTPHandler

    class Control(base):
        silent = False

        def on_connect(self):
            log.write("CONNECT\n")

        def handle_auth_success(self, home, password, msg_login):
            log.write("LOGIN %s\n" % self.username)
            base.handle_auth_success(self, home, password, msg_login)

        # Logged before the refusal is answered, so that the client never reads the log
        # before the line is in it.
        def handle_auth_failed(self, msg, password):
            log.write("LOGIN-FAILED %s\n" % self.username)
            base.handle_auth_failed(self, msg, password)

        def pre_process_command(self, line, cmd, arg):
            if self.silent:
                log.write("IGNORED %s\n" % cmd)
                return
            if (arguments.silent_from and self.authenticated
                    and arguments.silent_from in ("*", cmd) and fault_due()):
                self.silent = True
                log.write("SILENT %s\n" % cmd)
                return
            log.write("COMMAND %s\n" % cmd)
            base.pre_process_command(self, line, cmd, arg)

        def on_file_received(self, file):
            if arguments.change_after_upload:
                with open(file, "r+b") as received:
                    first = received.read(1)
                    received.seek(0)
                    received.write(b"#" if first != b"#" else b"@")
                log.write("CHANGED %s\n" % os.path.basename(file))

        def ftp_RNFR(self, path):
            if arguments.no_rename:
                return self.respond("502 Command not implemented.")
            return base.ftp_RNFR(self, path)

        def ftp_RNTO(self, path):
            if arguments.no_rename:
                return self.respond("502 Command not implemented.")
            return base.ftp_RNTO(self, path)

    authorizer = DummyAuthorizer()
    authorizer.add_user(arguments.user, password, arguments.root, perm="elradfmwMT")
    Control.authorizer = authorizer
    Control.dtp_handler = Transfer
    Control.banner = "test server ready"
    # A refused login is answered at once: the tests of wrong passwords need no pause.
    Control.auth_failed_timeout = 0
    if arguments.cert:
        Control.certfile = arguments.cert
        Control.tls_control_required = True
        Control.tls_data_required = True
    # The server's own log goes nowhere: the tests read the log above.
    logging.basicConfig(level=logging.CRITICAL)

    server = FTPServer(("127.0.0.1", 0), Control)
    sys.stdout.write("%d\n" % server.socket.getsockname()[1])
    sys.stdout.flush()
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
