#!/usr/bin/python3
"""An independent Modbus peer for the recorder-link tests.

pymodbus serves holding and input registers on a serial device in ASCII or RTU framing and
answers 0x03, 0x04 and 0x17 with its own code. The recorder's identification layout (0x11) and
its block functions (0x41, 0x42) are not part of standard Modbus, so they are added here as
small custom functions; for those the peer checks only the framing, not our reading of them.
"""

import argparse
import struct

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.pdu import ExceptionResponse, ModbusExceptions, ModbusRequest, ModbusResponse
from pymodbus.server import StartSerialServer
from pymodbus.transaction import ModbusAsciiFramer, ModbusRtuFramer

SERIAL_NUMBER = 70123
LAST_EVENT_BLOCK = 0x100001  # blocks past it answer exception 4, as the event log does
BLOCKS = {}


class RawResponse(ModbusResponse):
    def __init__(self, function_code, payload, **kwargs):
        super().__init__(**kwargs)
        self.function_code = function_code
        self.payload = payload

    def encode(self):
        return self.payload


class ReportServerIdRequest(ModbusRequest):
    function_code = 0x11
    _rtu_frame_size = 4

    def encode(self):
        return b""

    def decode(self, data):
        pass

    def execute(self, context):
        values = (2, 0, 0, 1, 0, SERIAL_NUMBER)
        data = struct.pack(">BB6I", 208, 0xFF, *values)
        return RawResponse(self.function_code, struct.pack(">B", len(data)) + data)


class WriteBlockRequest(ModbusRequest):
    function_code = 0x41

    @classmethod
    def calculateRtuFrameSize(cls, buffer):  # address, function, block, offset, count, words, CRC
        return 1 + 1 + 4 + 2 + 1 + 2 * buffer[8] + 2

    def decode(self, data):
        self.block, self.offset, count = struct.unpack(">IHB", data[:7])
        self.values = struct.unpack(">%dH" % count, data[7:7 + 2 * count])

    def execute(self, context):
        for i, value in enumerate(self.values):
            BLOCKS[(self.block, self.offset + i)] = value
        echo = struct.pack(">IHB", self.block, self.offset, len(self.values))
        return RawResponse(self.function_code, echo)


class ReadBlockRequest(ModbusRequest):
    function_code = 0x42
    _rtu_frame_size = 1 + 1 + 4 + 2 + 1 + 2

    def decode(self, data):
        self.block, self.offset, self.count = struct.unpack(">IHB", data[:7])

    def execute(self, context):
        if self.block > LAST_EVENT_BLOCK:
            return ExceptionResponse(self.function_code, ModbusExceptions.SlaveFailure)
        words = [BLOCKS.get((self.block, self.offset + i), 0) for i in range(self.count)]
        payload = struct.pack(">B%dH" % self.count, 2 * self.count, *words)
        return RawResponse(self.function_code, payload)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", required=True)
    parser.add_argument("--framing", choices=("ascii", "rtu"), required=True)
    parser.add_argument("--address", type=int, default=5)
    args = parser.parse_args()

    holding = [0] * 1000  # registers beyond answer exception 2
    holding[0:2] = [SERIAL_NUMBER >> 16, SERIAL_NUMBER & 0xFFFF]
    holding[518] = 1
    holding[690:692] = [0x3193, 0x2F54]
    inputs = [0] * 30000
    inputs[2303:2306] = [5000, 22000, 65535]
    store = ModbusSlaveContext(
        hr=ModbusSequentialDataBlock(0, holding),
        ir=ModbusSequentialDataBlock(0, inputs),
        zero_mode=True,
    )
    context = ModbusServerContext(slaves={args.address: store}, single=False)
    # 8N1 even for ASCII: a pseudo-terminal carries 8-bit bytes whatever it is told, and
    # pyserial fails outright when the kernel refuses 7 bits with parity on it.
    StartSerialServer(
        context=context,
        framer=ModbusAsciiFramer if args.framing == "ascii" else ModbusRtuFramer,
        custom_functions=[ReportServerIdRequest, WriteBlockRequest, ReadBlockRequest],
        port=args.port,
        baudrate=115200,
        bytesize=8,
        parity="N",
        stopbits=1,
        ignore_missing_slaves=True,
    )


if __name__ == "__main__":
    main()
