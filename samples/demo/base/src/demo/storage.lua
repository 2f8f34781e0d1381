-- A value file (the number of runs) and a SQLite table (the best scores), both under the writable path.

local M = {}

local kValueFile, kRunsKey = "demo_settings", "runs"

-- Counts this run in the value file; returns the count.
function M.countRun()
    local runs = (tonumber(readByDecrypt(kValueFile, kRunsKey)) or 0) + 1
    saveByEncrypt(kValueFile, kRunsKey, tostring(runs))
    print("storage: value file '" .. kValueFile .. "' says this is run " .. readByDecrypt(kValueFile, kRunsKey))
    return runs
end

-- Adds a score to the high-score table and returns the best three as { {name, points}, ... }.
function M.recordScore(name, points)
    local path = cc.FileUtils:getInstance():getWritablePath() .. "demo_scores.db"
    local db, _, message = sqlite3.open(path)
    if not db then
        print("storage: cannot open " .. path .. ": " .. tostring(message))
        return {}
    end
    db:exec("CREATE TABLE IF NOT EXISTS high_score(name TEXT NOT NULL, points INTEGER NOT NULL)")
    -- Values always go in as bound parameters, never into the SQL text.
    local insert = db:prepare("INSERT INTO high_score(name, points) VALUES(?, ?)")
    insert:bind_values(name, points)
    insert:step()
    insert:finalize()
    local best = {}
    for row in db:nrows("SELECT name, points FROM high_score ORDER BY points DESC LIMIT 3") do
        best[#best + 1] = row
        print(string.format("storage: high score %d: %s %d", #best, row.name, row.points))
    end
    db:close()
    return best
end

return M
