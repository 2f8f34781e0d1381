-- A first run of the client: leaves its machine identifier for the test's own run to compare.
local file = io.open(os.getenv("TEST_WORK_DIR") .. "/first_machine_id.txt", "w")
file:write(GetMachineID())
file:close()
os.exit(0)
