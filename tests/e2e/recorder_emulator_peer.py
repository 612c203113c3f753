"""An independent Modbus peer for the recorder emulator's tests.

Reads the emulator's registers with pymodbus and prints one line per item: a name, then the
values (decimal). Usage: recorder_emulator_peer.py LINE ascii|rtu ADDRESS
"""
import struct
import sys

from pymodbus.client import ModbusSerialClient
from pymodbus.other_message import ReportSlaveIdRequest
from pymodbus.pdu import ModbusRequest, ModbusResponse
from pymodbus.transaction import ModbusAsciiFramer, ModbusRtuFramer


class ReadBlockResponse(ModbusResponse):
    """The recorder's block read reply: byte count, then big-endian words."""

    function_code = 0x42
    _rtu_byte_count_pos = 2

    def __init__(self, values=None, **kwargs):
        super().__init__(**kwargs)
        self.values = values or []

    def encode(self):
        return struct.pack(">B", 2 * len(self.values)) + b"".join(
            struct.pack(">H", v) for v in self.values)

    def decode(self, data):
        count = data[0]
        self.values = list(struct.unpack(">%dH" % (count // 2), data[1:1 + count]))


class ReadBlockRequest(ModbusRequest):
    """Block (u32), offset (u16), count (u8)."""

    function_code = 0x42
    _rtu_frame_size = 10

    def __init__(self, block=0, offset=0, count=0, **kwargs):
        super().__init__(**kwargs)
        self.block, self.offset, self.count = block, offset, count

    def encode(self):
        return struct.pack(">IHB", self.block, self.offset, self.count)

    def decode(self, data):
        self.block, self.offset, self.count = struct.unpack(">IHB", data[:7])

    def get_response_pdu_size(self):
        return 1 + 1 + 2 * self.count


def main():
    line, framing, address = sys.argv[1], sys.argv[2], int(sys.argv[3])
    ascii_line = framing == "ascii"
#A pseudo - terminal keeps 8 bits without parity whatever is asked, and refuses some asks;
#these are the settings it takes for each framing.
    client = ModbusSerialClient(
        port=line, framer=ModbusAsciiFramer if ascii_line else ModbusRtuFramer,
        baudrate=115200, bytesize=7 if ascii_line else 8, parity="E" if ascii_line else "N",
        stopbits=2 if ascii_line else 1, timeout=1)
    client.register(ReadBlockResponse)
    if not client.connect():
        print("error cannot open", line)
        return 1

    def show(name, response, values):
        if response.isError():
            print(name, "error", response)
        else:
            print(name, *values(response))

    show("serial", client.read_holding_registers(0, 2, slave=address), lambda r: r.registers)
    show("login", client.readwrite_registers(read_address=2, read_count=2, write_address=2,
                                             write_registers=[1111, 2222], unit=address),
         lambda r: r.registers)
    show("recording", client.read_holding_registers(568, 5, slave=address), lambda r: r.registers)
    show("mode", client.read_holding_registers(518, 1, slave=address), lambda r: r.registers)
    show("clock", client.read_holding_registers(690, 2, slave=address), lambda r: r.registers)
    show("main", client.read_input_registers(2303, 10, slave=address), lambda r: r.registers)
    show("harmonicsC", client.read_input_registers(25091, 39, slave=address),
         lambda r: r.registers)
    show("identify", client.execute(ReportSlaveIdRequest(unit=address)),
         lambda r: [r.identifier[0], r.identifier[1],
                    *struct.unpack(">6I", r.identifier[2:26])])
    show("events", client.execute(ReadBlockRequest(0x100000, 0x8000, 32, unit=address)),
         lambda r: r.values)
    client.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
