"""A Modbus server on pymodbus for the peer suites: an implementation independent of ours and
of libmodbus.

    pymodbus_server.py [--port N] [--rtu DEVICE | --ascii DEVICE] [--animate]
    pymodbus_server.py --check-imports

TCP listens on 127.0.0.1 and prints "PORT n"; on a serial device it prints "READY" once the
device is open and answers every unit. Input register i starts as i, discrete input i as i % 2.
--animate increments input register 1 every 100 ms. The server ends with its parent, so that a
test that dies leaves no server behind. --check-imports prints "IMPORTS OK" and ends: every
module the server needs was found. A missing module prints "NOPYMODBUS <error>", exit code 3.
"""
import argparse
import asyncio
import logging
import os
import signal
import sys

try:
    from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext,
                                    ModbusSlaveContext)
    from pymodbus.framer.ascii_framer import ModbusAsciiFramer
    from pymodbus.framer.rtu_framer import ModbusRtuFramer
    from pymodbus.server.async_io import ModbusSerialServer, ModbusTcpServer
except ImportError as error:
    print(f"NOPYMODBUS {error}", flush=True)
    sys.exit(3)

SIZE = 10000


def make_context():
    slave = ModbusSlaveContext(
        di=ModbusSequentialDataBlock(0, [i % 2 for i in range(SIZE)]),
        co=ModbusSequentialDataBlock(0, [0] * SIZE),
        hr=ModbusSequentialDataBlock(0, [0] * SIZE),
        ir=ModbusSequentialDataBlock(0, list(range(SIZE))),
        zero_mode=True)
    return ModbusServerContext(slaves=slave, single=True)


async def animate(context):
    slave = context[0]
    while True:
        await asyncio.sleep(0.1)
        value = slave.getValues(4, 1, 1)[0]
        slave.setValues(4, 1, [(value + 1) & 0xFFFF])


async def watch_parent(stop):
    parent = os.getppid()
    while not stop.done():
        await asyncio.sleep(0.2)
        if os.getppid() != parent:
            stop.set_result(None)


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--rtu")
    parser.add_argument("--ascii")
    parser.add_argument("--animate", action="store_true")
    parser.add_argument("--check-imports", action="store_true")
    options = parser.parse_args()
    if options.check_imports:
        print("IMPORTS OK", flush=True)
        return 0

    logging.disable(logging.CRITICAL)
    loop = asyncio.get_running_loop()
    stop = loop.create_future()
    for number in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(number, lambda: stop.done() or stop.set_result(None))

    loop.create_task(watch_parent(stop))
    context = make_context()
    if options.animate:
        loop.create_task(animate(context))

    device = options.rtu or options.ascii
    if device:
        framer = ModbusRtuFramer if options.rtu else ModbusAsciiFramer
        server = ModbusSerialServer(context, framer=framer, port=device, baudrate=19200,
                                    bytesize=8, parity="N", stopbits=1, timeout=0.05)
        await server.start()
        if server.transport is None:
            print(f"cannot open {device}", file=sys.stderr, flush=True)
            return 1
        print("READY", flush=True)
    else:
        server = ModbusTcpServer(context, address=("127.0.0.1", options.port),
                                 allow_reuse_address=True)
        serving = loop.create_task(server.serve_forever())
        await server.serving
        port = server.server.sockets[0].getsockname()[1]
        print(f"PORT {port}", flush=True)

    await stop
    if device:
        await server.shutdown()
    else:
        await server.server_close()
        serving.cancel()
    return 0


if __name__ == "__main__":
    sys.exit(asyncio.run(main()))
