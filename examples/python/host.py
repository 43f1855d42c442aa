"""A minimal host of ZovozuDOZ in Python: posts a status, says how it went.
    python3 host.py USER PASSWORD STATUS OUTPUT [HOST:PORT] [CODE_PAGE]
With HOST:PORT the stand-in platform routes the service's fixed host there,
for example to a local status-service (not on Windows, whose internet library
has no routing); with CODE_PAGE the stand-in converts the texts to that ANSI
code page, as a device of that code page does."""

import sys

import zovozudoz


def main(argv):
    if len(argv) not in (5, 6, 7):
        print("usage: %s USER PASSWORD STATUS OUTPUT [HOST:PORT] [CODE_PAGE]" % argv[0], file=sys.stderr)
        return 2
    user, password, status, output = argv[1:5]
    try:
        if len(argv) > 5:
            zovozudoz.connect_to("status.norrik.example:80:" + argv[5])
        if len(argv) > 6:
            zovozudoz.set_code_page(int(argv[6]))
        result = zovozudoz.send(user, password, status, output)
    except (ValueError, NotImplementedError, OSError) as error:
        print(error, file=sys.stderr)
        return 2
    print(result)
    return 0 if result == zovozudoz.Result.DONE else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
